// The printed report on the default page set-up, A4 and Letter portrait: every table keeps all
// its columns on the page, and the device information's headings stay on one line.

#include <string>

#include <gtest/gtest.h>
#include <wx/cmndata.h>
#include <wx/dcmemory.h>
#include <wx/html/htmprint.h>

#include "config/config_schema.h"
#include "output/report_html.h"
#include "output/ui/report_printing.h"

namespace
{

constexpr double kMillimetresPerInch = 25.4;

// The report laid out by the toolkit's HTML renderer, independently of the printing object's
// own measuring, at the printable width of its page set-up and in the font it chose.
class PrintedLayout
{
public:
    // The 16 by 16 bitmap is there because a memory DC needs one selected before use; its size
    // does not matter, as the layout is only measured and not drawn. The page set-up and font are
    // read here once, so paper and font must be settled before a layout is made.
    PrintedLayout(ReportPrinting& printing, const wxString& html) : page_(16, 16)
    {
        dc_.SelectObject(page_);
        const int ppi = dc_.GetPPI().GetHeight();
        const wxSize paper = printing.getPaperSizeMM();
        const wxPageSetupDialogData& setUp = *printing.GetPageSetupData();
        const int marginsMM = setUp.GetMarginTopLeft().x + setUp.GetMarginBottomRight().x;
        // Millimetres to pixels, rounded down: 210 mm paper with 20 mm of margins in total at 96
        // pixels per inch gives 190 * 96 / 25.4, which is 718.
        width_ = static_cast<int>((paper.GetWidth() - marginsMM) * ppi / kMillimetresPerInch);
        // HTML pixel sizes are meant for 96 per inch, so the scale is 1 on such a device. The
        // device, fonts and size must all be set before the text, which is laid out as soon as it
        // is given.
        renderer_.SetDC(&dc_, ppi / 96.0, 1.0);
        renderer_.SetStandardFonts(printing.getFontPoints());
        // The height is far more than a report needs; only the width limits the layout.
        renderer_.SetSize(width_, 100000);
        renderer_.SetHtmlText(html);
    }

    int pageWidth() const { return width_; }
    // Becomes larger than the page width when a table cannot be squeezed any further, which is
    // what the fit test looks for.
    int documentWidth() const { return renderer_.GetTotalWidth(); }
    int documentHeight() const { return renderer_.GetTotalHeight(); }

private:
    // Declared in order of dependence: members are destroyed in reverse, so the renderer goes
    // before the DC it points to, and the DC before the bitmap selected into it.
    wxBitmap page_;
    wxMemoryDC dc_;
    wxHtmlDCRenderer renderer_;
    int width_ = 0;
};

struct Paper {
    const char* name;
    wxPaperSize id;
};
const Paper kPapers[] = {{"A4", wxPAPER_A4}, {"Letter", wxPAPER_LETTER}};

// Starts with short texts in the free columns but wide values in the others; fillWithLongTexts
// then replaces the free texts.
class ReportFitTest : public testing::Test
{
protected:
    ReportFitTest()
    {
        buildConfigurationPool(pool);
        resetToDefaults(pool, false);
        setPoolInt(pool, ConfigKey::ChannelCount, kChannelCount);
        resetToDefaults(pool, true);
        setPoolText(pool, ConfigKey::Serial, "A01234");
        setPoolText(pool, ConfigKey::FirmwareVersion, "VQN4 3.0.1");
        setPoolText(pool, ConfigKey::Description, "Plant north");
        // The widest values the fixed columns can hold.
        for (int n = 0; n < kChannelCount; ++n) {
            setPoolText(pool, channelKey(ConfigKey::BaudRate, n), "115200");
            setPoolText(pool, channelKey(ConfigKey::Protocol, n), "MODBUS");
            setPoolText(pool, channelKey(ConfigKey::StreamType, n), n == 2 ? "Trunk" : "User");
            setPoolText(pool, channelKey(ConfigKey::CharTimer, n), "65535");
            setPoolText(pool, channelKey(ConfigKey::SID, n), "255");
        }
        setPoolInt(pool, ConfigKey::RouteCount, 2);
        setPoolText(pool, routeKey(0), "1;1;255;2;first route");
        setPoolText(pool, routeKey(1), "0;3;1-4,9;4,5,6;trunk to three");
    }

    // Names, applications, notes and lists as long as the items take, with and without spaces.
    void fillWithLongTexts()
    {
        // One text can wrap at its spaces, the other has none and depends on the breaks the report
        // puts in. Odd and even channels swap them, so both kinds occur in the name column and in
        // the application column.
        const wxString words = "north gateway controller for the main line number three, backup unit";
        const wxString identifier = "modbus_gateway_north_entrance_controller_0815_backup_line";
        for (int n = 0; n < kChannelCount; ++n) {
            setPoolText(pool, channelKey(ConfigKey::Name, n), (n % 2 ? identifier : words).Left(80));
            setPoolText(pool, channelKey(ConfigKey::Application, n), (n % 2 ? words : identifier).Left(80));
        }
        setPoolText(pool, ConfigKey::Description, words + " " + identifier + identifier + " " + words);
        // Builds "0,5,10" and so on up to 195, forty numbers without a space.
        wxString streams;
        for (int stream = 0; stream < 40; ++stream)
            streams << (stream ? "," : "") << stream * 5;
        setPoolText(pool, routeKey(1), "1;3;" + streams + ";4,5,6;" + identifier + " " + words);
    }

    // Reflects the pool at the time of the call, so it has to follow any change of texts.
    wxString report()
    {
        wxString html;
        configurationToHtml(pool, html);
        return html;
    }

    ConfigurationPool pool;
};

TEST_F(ReportFitTest, EveryTableFitsThePrintableWidth)
{
    // The short texts must come first, as filling in the long ones is not undone.
    for (bool longTexts : {false, true}) {
        if (longTexts)
            fillWithLongTexts();
        const wxString html = report();
        for (const Paper& paper : kPapers) {
            SCOPED_TRACE(std::string(paper.name) + (longTexts ? ", long texts" : ", short texts"));
            // A new object for each paper, so the font chosen for one cannot influence the next.
            ReportPrinting printing(nullptr);
            printing.GetPrintData()->SetPaperId(paper.id);
            // Picks the font size for this paper, so it comes after the paper is set and before
            // the layout reads the size.
            printing.fitToPage(html);
            const PrintedLayout layout(printing, html);
            EXPECT_LE(layout.documentWidth(), layout.pageWidth())
                << "at " << printing.getFontPoints() << " points";
            // A table must not be made to fit by going below the smallest allowed size.
            EXPECT_GE(printing.getFontPoints(), ReportPrinting::kSmallestFontPoints);
            if (!longTexts) {
                EXPECT_EQ(printing.getFontPoints(), ReportPrinting::kLargestFontPoints)
                    << "no shrinking needed";
            }
        }
    }
}

// The device information's headings take one line each: the table is as high as one whose
// headings are single short words.
TEST_F(ReportFitTest, DeviceHeadingsDoNotWrap)
{
    const wxString html = report();
    // Keeps everything before the channel table, which is the device information alone.
    const wxString device = html.Left(html.find("<CENTER><H2>Channel Setup"));
    // With "X:" a heading cannot wrap, so equal heights mean that the real headings did not wrap
    // either. The description's heading is one word already and stays.
    wxString oneWordHeadings = device;
    for (const char* heading : {"Serial Number:", "Firmware Version:", "Number of Ports:"})
        oneWordHeadings.Replace(heading, "X:");
    for (const Paper& paper : kPapers) {
        SCOPED_TRACE(paper.name);
        ReportPrinting printing(nullptr);
        printing.GetPrintData()->SetPaperId(paper.id);
        // Fitted to the whole report, so the device table is measured in the font it would really
        // be printed in.
        printing.fitToPage(html);
        EXPECT_EQ(PrintedLayout(printing, device).documentHeight(),
                  PrintedLayout(printing, oneWordHeadings).documentHeight());
    }
}

TEST_F(ReportFitTest, LongTextsShrinkTheFontAndLandscapeTurnsThePaper)
{
    fillWithLongTexts();
    ReportPrinting printing(nullptr);
    printing.GetPrintData()->SetPaperId(wxPAPER_A4);
    printing.fitToPage(report());
    EXPECT_LT(printing.getFontPoints(), ReportPrinting::kLargestFontPoints)
        << "long texts need a smaller font";
    EXPECT_EQ(printing.getPaperSizeMM(), wxSize(210, 297));
    // The paper size follows the orientation at once, without another fit: width and height trade
    // places.
    printing.GetPrintData()->SetOrientation(wxLANDSCAPE);
    EXPECT_EQ(printing.getPaperSizeMM(), wxSize(297, 210));
}

} // namespace
