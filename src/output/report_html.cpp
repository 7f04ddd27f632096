#include "output/report_html.h"

#include <algorithm>

#include <wx/wxcrt.h>

#include "config/config_schema.h"
#include "routing/route_compiler.h"

const wxString kReportPageFooter = "<hr><b>Page @PAGENUM@ of @PAGESCNT@</b>";

namespace {

// Configuration texts are the user's words, not markup.
wxString escaped(const wxString& text)
{
    wxString result;
    result.reserve(text.length());
    for (const wxUniChar c : text) {
        switch (c.GetValue()) {
        case '&': result += "&amp;"; break;
        case '<': result += "&lt;"; break;
        case '>': result += "&gt;"; break;
        case '"': result += "&quot;"; break;
        default: result += c; break;
        }
    }
    return result;
}

// The longest word printed whole. The printing facility breaks lines only at spaces, so a longer
// word (a name without spaces, a long stream list) would make its column wider than the page.
constexpr size_t kLongestWord = 20;

bool endsPart(wxUniChar c)
{
    return wxString(",;:-/._\\").Find(c) != wxNOT_FOUND;
}

// A word with line breaks after every kLongestWord characters at most: after the last
// punctuation mark of a piece where there is one in its second half (lists break after a
// comma), else after its last character. What is printed is still every character in order.
wxString brokenWord(wxString word)
{
    wxString result;
    while (word.length() > kLongestWord) {
        size_t cut = kLongestWord;
        for (size_t i = kLongestWord; i > kLongestWord / 2; --i) {
            if (endsPart(word[i - 1])) {
                cut = i;
                break;
            }
        }
        result << escaped(word.Left(cut)) << "<BR>";
        word.erase(0, cut);
    }
    return result + escaped(word);
}

// A text of the configuration as it goes into a table cell: escaped, its long words broken.
wxString printable(const wxString& text)
{
    wxString result;
    wxString word;
    for (const wxUniChar c : text) {
        if (wxIsspace(c)) {
            result << brokenWord(word) << c;
            word.clear();
        } else {
            word << c;
        }
    }
    return result + brokenWord(word);
}

wxString pooled(const ConfigurationPool& pool, const wxString& key)
{
    return printable(poolText(pool, key));
}

// The headings keep to one line; the values take the rest of the width.
void appendDeviceRow(wxString& text, const wxString& heading, const wxString& cellStart, const wxString& value)
{
    text << "<TR><TH align=left nowrap>" << heading << "</TH>\n"
         << cellStart << value << "</TD>\n"
         << "</TR>\n";
}

void appendDeviceInformation(const ConfigurationPool& pool, wxString& text)
{
    text << "<CENTER><H2>Device Information</H2></CENTER>\n"
         << "<TABLE border=0>\n";
    appendDeviceRow(text, "Serial Number:", "<TD align=left width=75%>", pooled(pool, ConfigKey::Serial));
    appendDeviceRow(text, "Firmware Version:", "<TD align=left>", pooled(pool, ConfigKey::FirmwareVersion));
    // The report names the ports the router has, not the ones the configuration uses.
    appendDeviceRow(text, "Number of Ports:", "<TD align=left>", wxString::Format("%d", kChannelCount));
    appendDeviceRow(text, "Description:", "<TD align=left>", pooled(pool, ConfigKey::Description));
    text << "</TABLE>\n";
}

void appendChannelRow(const ConfigurationPool& pool, int slot, wxString& text)
{
    auto setting = [&](const wxString& stem) { return pooled(pool, channelKey(stem, slot)); };
    const wxString characterLayer = setting(ConfigKey::BaudRate) + "," + setting(ConfigKey::Parity).Left(1) + "," +
                                    setting(ConfigKey::DataBits) + "," + setting(ConfigKey::StopBits);
    text << "<TR>"
         << "<TD width=15>" << slot + 1 << "</TD>"
         << "<TD>" << setting(ConfigKey::Name) << "</TD>"
         << "<TD>" << setting(ConfigKey::Application) << "</TD>"
         << "<TD width=50>" << characterLayer << "</TD>"
         << "<TD width=50>" << setting(ConfigKey::Protocol) << "</TD>"
         << "<TD width=30>" << setting(ConfigKey::CharTimer) << "</TD>"
         << "<TD width=30>" << setting(ConfigKey::FrameSize) << "</TD>"
         << "<TD width=30>" << setting(ConfigKey::EOMChar) << "</TD>"
         << "<TD width=25>" << setting(ConfigKey::StreamType) << "</TD>"
         << "<TD width=30>" << setting(ConfigKey::SID) << "</TD>"
         << "</TR>\n";
}

void appendChannelSetup(const ConfigurationPool& pool, wxString& text)
{
    text << "<CENTER><H2>Channel Setup</H2></CENTER>\n"
         << "<TABLE border=1>\n"
         << "<TR BGCOLOR=#FFFFCC>"
         << "<TH>&nbsp;</TH><TH>Name</TH><TH>Application</TH>"
         << "<TH>Char Layer</TH><TH>Protocol</TH><TH>Char<BR>Timer</TH>"
         << "<TH>Frame<BR>Size</TH><TH>EOM<BR>Char</TH><TH>Type</TH>"
         << "<TH>SID</TH>"
         << "</TR>\n";
    const int slots = std::clamp(poolInt(pool, ConfigKey::ChannelCount), 0, kChannelCount);
    for (int slot = 0; slot < slots; ++slot) {
        if (poolInt(pool, channelKey(ConfigKey::Enable, slot)) != 0)
            appendChannelRow(pool, slot, text);
    }
    text << "</TABLE>\n";
}

} // namespace

void configurationToHtml(ConfigurationPool& pool, wxString& text)
{
    appendDeviceInformation(pool, text);
    appendChannelSetup(pool, text);
    RouteCompiler compiler(pool);
    compiler.readRoutesFromPool();
    routeTableToHtml(compiler, text);
}

void routeTableToHtml(const RouteCompiler& compiler, wxString& text)
{
    text << "<CENTER><H2>Route Table</H2></CENTER>\n"
         << "<TABLE border=1>\n"
         << "<TR BGCOLOR=#FFFFCC>"
         << "<TH>&nbsp;</TH><TH>Enabled</TH><TH>Source<br>Channel</TH>"
         << "<TH>Source<br>Streams</TH><TH>Destination<br>Channels</TH>"
         << "<TH>Notes</TH>"
         << "</TR>\n";
    const std::vector<RouteRecord>& routes = compiler.getRoutes();
    for (std::size_t i = 0; i < routes.size(); ++i) {
        const RouteRecord& route = routes[i];
        text << "<TR>"
             << "<TD width=25>" << RouteCompiler::routeLabel(static_cast<int>(i)) << "</TD>"
             << "<TD width=30>" << (route.enabled ? "Yes" : "No") << "</TD>"
             << "<TD width=30>" << route.sourceChannel << "</TD>"
             << "<TD>" << printable(route.sourceStreams) << "</TD>"
             << "<TD>" << printable(route.destinationChannels) << "</TD>"
             << "<TD>" << printable(route.notes) << "</TD>"
             << "</TR>\n";
    }
    text << "</TABLE>\n";
}

wxString reportPageHeader(const wxString& serial)
{
    wxString header = "<b>Stream Router Configuration";
    if (!serial.empty())
        header << " - Serial# " << escaped(serial);
    return header + "</b><hr>";
}
