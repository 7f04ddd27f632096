/*
 * Compares the HTML report built from a configuration pool with expected markup written out in
 * full or in part. Each test fills a fresh pool, calls configurationToHtml and looks at the text
 * it appended: device information, then the channel table, then the route table. One test goes
 * straight to routeTableToHtml with a compiler's routes, and the last checks the header and footer
 * texts used for printed pages.
 */
#include <gtest/gtest.h>

#include "config/config_schema.h"
#include "output/report_html.h"
#include "routing/route_compiler.h"
#include "support/wx_print.h"

namespace {

// googletest builds a new fixture for each test, so settings made in one test do not reach the
// next.
class ReportHtmlTest : public testing::Test {
protected:
    ReportHtmlTest()
    {
        buildConfigurationPool(pool);
        resetToDefaults(pool, false);
    }

    // Slots count from 0 while the report numbers channels from 1, so slot 2 is the row headed 3.
    // The value goes through the item's own parser, so a value it refuses fails the test. A failed
    // ASSERT leaves only this helper; the calling test runs on, marked as failed.
    void set(const wxString& stem, int slot, const wxString& value)
    {
        ConfigurationItem* item = pool.findItem(channelKey(stem, slot));
        ASSERT_NE(item, nullptr) << stem << slot;
        ASSERT_EQ(item->parseValue(value, true), ConfigPoolStatus::noError) << stem << slot << "=" << value;
    }

    ConfigurationPool pool;
};

// Both heading constants leave their table open, so a test can append either the expected rows or
// the closing tag at once. Each holds three line breaks, a number the row count further down
// relies on.
const char* const kChannelHeading =
    "<CENTER><H2>Channel Setup</H2></CENTER>\n"
    "<TABLE border=1>\n"
    "<TR BGCOLOR=#FFFFCC><TH>&nbsp;</TH><TH>Name</TH><TH>Application</TH><TH>Char Layer</TH><TH>Protocol</TH>"
    "<TH>Char<BR>Timer</TH><TH>Frame<BR>Size</TH><TH>EOM<BR>Char</TH><TH>Type</TH><TH>SID</TH></TR>\n";
const char* const kRouteHeading =
    "<CENTER><H2>Route Table</H2></CENTER>\n"
    "<TABLE border=1>\n"
    "<TR BGCOLOR=#FFFFCC><TH>&nbsp;</TH><TH>Enabled</TH><TH>Source<br>Channel</TH><TH>Source<br>Streams</TH>"
    "<TH>Destination<br>Channels</TH><TH>Notes</TH></TR>\n";

// Four configured channels of which the second is disabled; the fifth and sixth lie beyond the
// count and are left out although enabled. Routes are listed whatever their state or errors,
// and the user's texts print as typed.
TEST_F(ReportHtmlTest, SampleConfigurationGivesTheExactReport)
{
    // The angle brackets, ampersands and quotes in these texts must come out as entities, in the
    // device table as well as in the channel and route cells.
    setPoolText(pool, ConfigKey::Serial, "A01234");
    setPoolText(pool, ConfigKey::FirmwareVersion, "VQN4 2.1.7");
    setPoolText(pool, ConfigKey::Description, "Plant <north> & \"south\"");
    setPoolInt(pool, ConfigKey::ChannelCount, 4);
    set(ConfigKey::Name, 0, "PLC <1>");
    set(ConfigKey::Application, 0, "modbus&gw");
    set(ConfigKey::Protocol, 0, "MODBUS");
    set(ConfigKey::CharTimer, 0, "4");
    set(ConfigKey::FrameSize, 0, "255");
    set(ConfigKey::Enable, 1, "0");
    set(ConfigKey::Name, 2, "Logger");
    set(ConfigKey::BaudRate, 2, "19200");
    set(ConfigKey::Parity, 2, "Even");
    set(ConfigKey::DataBits, 2, "7");
    set(ConfigKey::StopBits, 2, "2");
    set(ConfigKey::Protocol, 2, "Custom");
    set(ConfigKey::EOMChar, 2, "13");
    set(ConfigKey::StreamType, 2, "Trunk");
    set(ConfigKey::SID, 3, "12");
    setPoolInt(pool, ConfigKey::RouteCount, 3);
    // A stored route is enabled flag, source channel, streams, destinations and notes, separated
    // by semicolons. This one prints as row A: Yes, 1, 0-3, 3,4 and the notes.
    setPoolText(pool, "Route0", "1;1;0-3;3,4;to the <b>logger</b> & back");
    // The marker inside the notes stands for a semicolon, which would otherwise end the field; row
    // B therefore prints "off;for now".
    setPoolText(pool, "Route1", "0;3;5;1;off^#&_@@&_#^for now");
    setPoolText(pool, "Route2", "1;2;7;1;");

    // Text already in the string must survive, as the report is appended and does not replace it.
    wxString html = "(before)";
    configurationToHtml(pool, html);

    // The port number stays 6 although the channel count is 4. Channel 2 is disabled, so the rows
    // go 1, 3, 4: a row shows the channel's own number, not its place in the table. Baud rate,
    // parity, data bits and stop bits share one cell, with parity cut to its first letter: 19200,
    // Even, 7 and 2 give "19200,E,7,2".
    const wxString expected =
        wxString("(before)") +
        "<CENTER><H2>Device Information</H2></CENTER>\n"
        "<TABLE border=0>\n"
        "<TR><TH align=left nowrap>Serial Number:</TH>\n<TD align=left width=75%>A01234</TD>\n</TR>\n"
        "<TR><TH align=left nowrap>Firmware Version:</TH>\n<TD align=left>VQN4 2.1.7</TD>\n</TR>\n"
        "<TR><TH align=left nowrap>Number of Ports:</TH>\n<TD align=left>6</TD>\n</TR>\n"
        "<TR><TH align=left nowrap>Description:</TH>\n"
        "<TD align=left>Plant &lt;north&gt; &amp; &quot;south&quot;</TD>\n</TR>\n"
        "</TABLE>\n" +
        kChannelHeading +
        "<TR><TD width=15>1</TD><TD>PLC &lt;1&gt;</TD><TD>modbus&amp;gw</TD><TD width=50>9600,N,8,1</TD>"
        "<TD width=50>MODBUS</TD><TD width=30>4</TD><TD width=30>255</TD><TD width=30></TD>"
        "<TD width=25>User</TD><TD width=30>0</TD></TR>\n"
        "<TR><TD width=15>3</TD><TD>Logger</TD><TD></TD><TD width=50>19200,E,7,2</TD>"
        "<TD width=50>Custom</TD><TD width=30>0</TD><TD width=30>0</TD><TD width=30>13</TD>"
        "<TD width=25>Trunk</TD><TD width=30>0</TD></TR>\n"
        "<TR><TD width=15>4</TD><TD></TD><TD></TD><TD width=50>9600,N,8,1</TD>"
        "<TD width=50>SLIP</TD><TD width=30>0</TD><TD width=30>0</TD><TD width=30></TD>"
        "<TD width=25>User</TD><TD width=30>12</TD></TR>\n"
        "</TABLE>\n" +
        kRouteHeading +
        "<TR><TD width=25>A</TD><TD width=30>Yes</TD><TD width=30>1</TD><TD>0-3</TD><TD>3,4</TD>"
        "<TD>to the &lt;b&gt;logger&lt;/b&gt; &amp; back</TD></TR>\n"
        "<TR><TD width=25>B</TD><TD width=30>No</TD><TD width=30>3</TD><TD>5</TD><TD>1</TD>"
        "<TD>off;for now</TD></TR>\n"
        "<TR><TD width=25>C</TD><TD width=30>Yes</TD><TD width=30>2</TD><TD>7</TD><TD>1</TD>"
        "<TD></TD></TR>\n"
        "</TABLE>\n";
    EXPECT_EQ(html, expected);
}

// The printing facility breaks lines only at spaces: a longer word gets a line break after at
// most 20 characters, after the last punctuation mark of its second half where there is one;
// every character is printed, in order.
TEST_F(ReportHtmlTest, LongWordsGetLineBreaks)
{
    // In "gateway_north_entrance" the last punctuation among the first 20 characters is the 14th,
    // so the break follows it. In "a,bcdef..." the comma is the 2nd character, in the first half,
    // so the word is cut after 20. The row of ampersands shows that length is counted as typed,
    // before each one grows into five characters of markup.
    const struct {
        const char* typed;
        const char* printed;
    } cases[] = {
        {"exactly_twenty_chars", "exactly_twenty_chars"},
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst<BR>uvwxyz"},
        {"gateway_north_entrance", "gateway_north_<BR>entrance"},
        {"0,5,10,15,20,25,30,35,40,45", "0,5,10,15,20,25,30,<BR>35,40,45"},
        {"a,bcdefghijklmnopqrstuvwxyz", "a,bcdefghijklmnopqrs<BR>tuvwxyz"},
        {"two words_that_are_much_too_long <&>", "two words_that_are_much_<BR>too_long &lt;&amp;&gt;"},
        {"&&&&&&&&&&&&&&&&&&&&&",
         "&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;"
         "&amp;&amp;&amp;&amp;<BR>&amp;"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.typed);
        // The same text is tried in two cells, a channel's name and a route's notes, as both take
        // free text.
        setPoolText(pool, channelKey(ConfigKey::Name, 0), row.typed);
        setPoolInt(pool, ConfigKey::RouteCount, 1);
        // The notes are the last stored field, so the text can simply be appended; none of the
        // typed texts holds a semicolon, which would split it.
        setPoolText(pool, "Route0", wxString("1;1;0;2;") + row.typed);
        wxString html;
        configurationToHtml(pool, html);
        // The number cell in front ties the match to the name of channel 1.
        EXPECT_NE(html.find(wxString("<TD width=15>1</TD><TD>") + row.printed + "</TD>"), wxString::npos)
            << html;
        // The closing tags behind tie the match to the last cell of the last row, which is the
        // notes of the only route.
        EXPECT_NE(html.find(wxString("<TD>") + row.printed + "</TD></TR>\n</TABLE>\n"), wxString::npos)
            << html;
    }
}

TEST_F(ReportHtmlTest, NoEnabledChannelsAndNoRoutesLeaveTheHeadingRowsAlone)
{
    for (int slot = 0; slot < kChannelCount; ++slot)
        set(ConfigKey::Enable, slot, "0");
    wxString html;
    configurationToHtml(pool, html);
    // Searching for both tables as one string also shows that nothing stands between them.
    EXPECT_NE(html.find(wxString(kChannelHeading) + "</TABLE>\n" + kRouteHeading + "</TABLE>\n"), wxString::npos)
        << html;
    // The route table is the last part of the report; page headers and footers are not in it.
    EXPECT_TRUE(html.EndsWith(wxString(kRouteHeading) + "</TABLE>\n"));
}

TEST_F(ReportHtmlTest, RouteTableComesFromTheCompilersRoutes)
{
    // The pool is not given these routes, so rows can only come from the compiler's own list.
    RouteCompiler compiler(pool);
    RouteRecord route;
    route.sourceChannel = 6;
    route.sourceStreams = "1<2";
    route.destinationChannels = "3&4";
    // Twenty-seven routes take the row labels one past Z, to AA. The enabled flag is left at its
    // default, which prints as No.
    compiler.setRoutes(std::vector<RouteRecord>(27, route));
    wxString html;
    routeTableToHtml(compiler, html);
    EXPECT_TRUE(html.StartsWith(kRouteHeading));
    // Three line breaks in the heading, one for each of the 27 rows and one after the closing tag
    // make 31.
    EXPECT_EQ(html.Freq('\n'), 3 + 27 + 1);
    EXPECT_NE(html.find("<TR><TD width=25>AA</TD><TD width=30>No</TD><TD width=30>6</TD>"
                        "<TD>1&lt;2</TD><TD>3&amp;4</TD><TD></TD></TR>\n</TABLE>\n"),
              wxString::npos)
        << html;
}

TEST(ReportPageHeader, NamesTheSerialNumberOnlyWhenThereIsOne)
{
    EXPECT_EQ(reportPageHeader(""), "<b>Stream Router Configuration</b><hr>");
    EXPECT_EQ(reportPageHeader("A01234"), "<b>Stream Router Configuration - Serial# A01234</b><hr>");
    // The words between the @ signs are placeholders that wxHtmlPrintout replaces with the page
    // number and page count, so they must stay exactly as spelled.
    EXPECT_EQ(kReportPageFooter, "<hr><b>Page @PAGENUM@ of @PAGESCNT@</b>");
}

} // namespace
