#include "output/report_html.h"

#include <algorithm>
#include <cwchar>

#include <wx/wxcrt.h>

#include "config/config_schema.h"
#include "output/output_text.h"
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
        case '&': result += L"&amp;"; break;
        case '<': result += L"&lt;"; break;
        case '>': result += L"&gt;"; break;
        case '"': result += L"&quot;"; break;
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
    const auto value = c.GetValue();
    return value != 0 && std::wcschr(L",;:-/._\\", static_cast<wchar_t>(value)) != nullptr;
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
        result << escaped(word.Left(cut)) << L"<BR>";
        word.erase(0, cut);
    }
    return result + escaped(word);
}

// Whether a text goes into a cell as it is: nothing to escape, no word to break (most texts).
bool printsAsItIs(const wxString& text)
{
    size_t word = 0;
    for (const wxUniChar c : text) {
        switch (c.GetValue()) {
        case '&':
        case '<':
        case '>':
        case '"': return false;
        default: break;
        }
        word = wxIsspace(c) ? 0 : word + 1;
        if (word > kLongestWord)
            return false;
    }
    return true;
}

// A text of the configuration as it goes into a table cell: escaped, its long words broken.
wxString printable(const wxString& text)
{
    if (printsAsItIs(text))
        return text;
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
    text << L"<TR><TH align=left nowrap>" << heading << L"</TH>\n"
         << cellStart << value << L"</TD>\n"
         << L"</TR>\n";
}

void appendDeviceInformation(const ConfigurationPool& pool, wxString& text)
{
    text << L"<CENTER><H2>Device Information</H2></CENTER>\n"
         << L"<TABLE border=0>\n";
    appendDeviceRow(text, L"Serial Number:", L"<TD align=left width=75%>", pooled(pool, ConfigKey::Serial));
    appendDeviceRow(text, L"Firmware Version:", L"<TD align=left>", pooled(pool, ConfigKey::FirmwareVersion));
    // The report names the ports the router has, not the ones the configuration uses.
    appendDeviceRow(text, L"Number of Ports:", L"<TD align=left>", decimalText(kChannelCount));
    appendDeviceRow(text, L"Description:", L"<TD align=left>", pooled(pool, ConfigKey::Description));
    text << L"</TABLE>\n";
}

void appendChannelRow(const ConfigurationPool& pool, int slot, wxString& text)
{
    auto setting = [&](const wxString& stem) { return pooled(pool, channelKey(stem, slot)); };
    const wxString characterLayer = setting(ConfigKey::BaudRate) + L"," + setting(ConfigKey::Parity).Left(1) + L"," +
                                    setting(ConfigKey::DataBits) + L"," + setting(ConfigKey::StopBits);
    text << L"<TR>"
         << L"<TD width=15>" << decimalText(slot + 1) << L"</TD>"
         << L"<TD>" << setting(ConfigKey::Name) << L"</TD>"
         << L"<TD>" << setting(ConfigKey::Application) << L"</TD>"
         << L"<TD width=50>" << characterLayer << L"</TD>"
         << L"<TD width=50>" << setting(ConfigKey::Protocol) << L"</TD>"
         << L"<TD width=30>" << setting(ConfigKey::CharTimer) << L"</TD>"
         << L"<TD width=30>" << setting(ConfigKey::FrameSize) << L"</TD>"
         << L"<TD width=30>" << setting(ConfigKey::EOMChar) << L"</TD>"
         << L"<TD width=25>" << setting(ConfigKey::StreamType) << L"</TD>"
         << L"<TD width=30>" << setting(ConfigKey::SID) << L"</TD>"
         << L"</TR>\n";
}

void appendChannelSetup(const ConfigurationPool& pool, wxString& text)
{
    text << L"<CENTER><H2>Channel Setup</H2></CENTER>\n"
         << L"<TABLE border=1>\n"
         << L"<TR BGCOLOR=#FFFFCC>"
         << L"<TH>&nbsp;</TH><TH>Name</TH><TH>Application</TH>"
         << L"<TH>Char Layer</TH><TH>Protocol</TH><TH>Char<BR>Timer</TH>"
         << L"<TH>Frame<BR>Size</TH><TH>EOM<BR>Char</TH><TH>Type</TH>"
         << L"<TH>SID</TH>"
         << L"</TR>\n";
    const int slots = std::clamp(poolInt(pool, ConfigKey::ChannelCount), 0, kChannelCount);
    for (int slot = 0; slot < slots; ++slot) {
        if (poolInt(pool, channelKey(ConfigKey::Enable, slot)) != 0)
            appendChannelRow(pool, slot, text);
    }
    text << L"</TABLE>\n";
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
    text << L"<CENTER><H2>Route Table</H2></CENTER>\n"
         << L"<TABLE border=1>\n"
         << L"<TR BGCOLOR=#FFFFCC>"
         << L"<TH>&nbsp;</TH><TH>Enabled</TH><TH>Source<br>Channel</TH>"
         << L"<TH>Source<br>Streams</TH><TH>Destination<br>Channels</TH>"
         << L"<TH>Notes</TH>"
         << L"</TR>\n";
    const std::vector<RouteRecord>& routes = compiler.getRoutes();
    for (std::size_t i = 0; i < routes.size(); ++i) {
        const RouteRecord& route = routes[i];
        text << L"<TR>"
             << L"<TD width=25>" << RouteCompiler::routeLabel(static_cast<int>(i)) << L"</TD>"
             << L"<TD width=30>" << (route.enabled ? L"Yes" : L"No") << L"</TD>"
             << L"<TD width=30>" << decimalText(route.sourceChannel) << L"</TD>"
             << L"<TD>" << printable(route.sourceStreams) << L"</TD>"
             << L"<TD>" << printable(route.destinationChannels) << L"</TD>"
             << L"<TD>" << printable(route.notes) << L"</TD>"
             << L"</TR>\n";
    }
    text << L"</TABLE>\n";
}

wxString reportPageHeader(const wxString& serial)
{
    wxString header = "<b>Stream Router Configuration";
    if (!serial.empty())
        header << L" - Serial# " << escaped(serial);
    return header + "</b><hr>";
}
