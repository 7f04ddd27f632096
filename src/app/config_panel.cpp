/*
 * Builds the channel panel from nested sizers: the device information on top and four framed
 * groups side by side below it. Each group is a grid with as many columns as headings, and the
 * cells are filled strictly in the order the controls are added, one row per channel. A control's
 * identifier is its kind's first identifier plus the channel index, which is how code outside the
 * panel finds it, as no pointers to controls are kept here.
 */
#include "app/config_panel.h"

#include <algorithm>
#include <initializer_list>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "config/config_schema.h"

namespace {

// The window has a fixed size of 628 x 460. The channel groups use a small font and compact rows
// so that the four groups fit side by side and all six rows fit below the device information.
constexpr int kGroupFontPoints = 8;
// Shared by the text fields and choices of the groups, so that channel n sits at the same height
// in each frame. Six rows with their gaps of 1 take 6 * 26 + 5 = 161 pixels.
constexpr int kRowHeight = 26;
constexpr int kDescriptionHeight = 56; // room for three lines and the scroll bar
// The fixed widths of one channel's row, with the 42 pixel button, add up to 546 across the
// groups. That leaves 82 of the window's 628 for the check boxes, gaps, padding and frames, so
// widening a column uses up that reserve.
constexpr int kNameWidth = 46;
constexpr int kApplicationWidth = 62;
constexpr int kSummaryWidth = 84;
constexpr int kProtocolWidth = 90;
constexpr int kNumberWidth = 38;
constexpr int kStreamTypeWidth = 70;
const wxSize kChangeButtonSize(42, 20);
constexpr int kCellGap = 1;
constexpr int kGroupPadding = 2;

// A framed group: a grid whose first row holds the headings. Every heading has two lines so that
// the channel rows of all four groups line up.
struct Group {
    // The pointers only pass the group around while it is being built; the windows and sizers
    // belong to the panel once its layout is set.
    wxStaticBoxSizer* sizer;
    wxFlexGridSizer* grid;
    wxWindow* parent;
};

Group makeGroup(wxWindow* panel, const wxString& title, std::initializer_list<const char*> headings)
{
    auto* sizer = new wxStaticBoxSizer(wxVERTICAL, panel, title);
    auto* grid = new wxFlexGridSizer(static_cast<int>(headings.size()), kCellGap, kCellGap);
    // The controls inside the frame are created as children of the static box rather than of the
    // panel, as wxStaticBoxSizer expects; hence the parent kept in the group.
    wxWindow* box = sizer->GetStaticBox();
    for (const char* heading : headings)
        grid->Add(new wxStaticText(box, ID_STATIC_LABEL, heading), 0,
                  wxALIGN_BOTTOM | wxALIGN_CENTRE_HORIZONTAL);
    sizer->Add(grid, 0, wxLEFT | wxRIGHT, kGroupPadding);
    return {sizer, grid, box};
}

wxTextCtrl* addText(const Group& group, int id, int width, long style = 0)
{
    auto* text = new wxTextCtrl(group.parent, id, wxEmptyString, wxDefaultPosition,
                                wxSize(width, kRowHeight), style);
    group.grid->Add(text, 0, wxALIGN_CENTRE_VERTICAL);
    return text;
}

wxChoice* addChoice(const Group& group, int id, int width, std::initializer_list<wxString> texts)
{
    wxArrayString choices;
    for (const wxString& text : texts)
        choices.Add(text);
    auto* choice = new wxChoice(group.parent, id, wxDefaultPosition, wxSize(width, kRowHeight), choices);
    // Without this the choice would show no selection until something selects an entry. It needs
    // at least one text.
    choice->SetSelection(0);
    group.grid->Add(choice, 0, wxALIGN_CENTRE_VERTICAL);
    return choice;
}

} // namespace

ConfigPanel::ConfigPanel(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                         long style)
    : wxPanel(parent, id, position, size, style)
{
    // The font has to be set before the first child is created, because children take over their
    // parent's font on creation.
    wxFont groupFont = GetFont();
    groupFont.SetPointSize(kGroupFontPoints);
    SetFont(groupFont); // inherited by every control created below

    // The groups are created before the device information although they are shown below it.
    // Creation order is also the order in which the Tab key visits the controls.
    auto* groups = new wxBoxSizer(wxHORIZONTAL);
    groups->Add(createChannelsGroup(), 0, wxRIGHT, 1);
    groups->Add(createCharacterLayerGroup(), 0, wxRIGHT, 1);
    groups->Add(createPacketLayerGroup(), 0, wxRIGHT, 1);
    groups->Add(createStreamsGroup(), 0);

    auto* layout = new wxBoxSizer(wxVERTICAL);
    layout->Add(createDeviceInformation(), 0, wxEXPAND);
    layout->Add(groups, 0, wxALIGN_CENTRE_HORIZONTAL | wxLEFT | wxRIGHT | wxBOTTOM, 2);
    SetSizer(layout);
}

wxSizer* ConfigPanel::createDeviceInformation()
{
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    // The second column takes the width left over, so the description field stretches across the
    // panel from its minimum of 80.
    grid->AddGrowableCol(1);
    const wxFont labelFont(10, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD);
    // Sets its own font, since the labels would otherwise inherit the small one meant for the
    // groups.
    auto addLabel = [&](const char* text) {
        auto* label = new wxStaticText(this, ID_STATIC_LABEL, text);
        label->SetFont(labelFont);
        grid->Add(label, 0, wxALL | wxALIGN_CENTRE_VERTICAL, 5);
    };

    addLabel("Firmware Version");
    grid->Add(new wxStaticText(this, ID_FIRMWARE_VERSION, ".."), 0, wxALL | wxALIGN_CENTRE_VERTICAL, 5);
    addLabel("Serial Number");
    grid->Add(new wxStaticText(this, ID_SERIAL_NUMBER, ".."), 0, wxALL | wxALIGN_CENTRE_VERTICAL, 5);
    addLabel("Description");
    grid->Add(new wxTextCtrl(this, ID_DESCRIPTION, wxEmptyString, wxDefaultPosition,
                             wxSize(80, kDescriptionHeight), wxTE_MULTILINE),
              0, wxALL | wxEXPAND, 5);
    return grid;
}

wxSizer* ConfigPanel::createChannelsGroup()
{
    const Group group = makeGroup(this, "Channels", {"", "\nName", "\nApplication"});
    // Each pass must add exactly one control per heading, here three; one more or fewer would
    // shift the cells of the following rows. The identifier blocks are 20 apart, so the index must
    // stay below 20 to keep clear of the next kind.
    for (int n = 0; n < kChannelCount; ++n) {
        group.grid->Add(new wxCheckBox(group.parent, ID_CHANNEL_ENABLE + n, wxString::Format("%d", n + 1)), 0,
                        wxALIGN_CENTRE_VERTICAL);
        addText(group, ID_CHANNEL_NAME + n, kNameWidth);
        addText(group, ID_CHANNEL_APPLICATION + n, kApplicationWidth);
    }
    return group.sizer;
}

wxSizer* ConfigPanel::createCharacterLayerGroup()
{
    // Neither column has a title, so the line breaks alone give the heading row its two-line
    // height.
    const Group group = makeGroup(this, "Character Layer", {"\n", "\n"});
    for (int n = 0; n < kChannelCount; ++n) {
        addText(group, ID_SERIAL_SUMMARY + n, kSummaryWidth, wxTE_READONLY);
        // 42 x 20 unless the label needs more room in the desktop's font and theme.
        auto* change = new wxButton(group.parent, ID_CHAR_LAYER_BUTTON + n, "Change", wxDefaultPosition,
                                    kChangeButtonSize, wxBU_EXACTFIT);
        const wxSize best = change->GetBestSize();
        // The larger value wins in each direction: a best size of 50 x 18 gives a minimum of 50 x
        // 20.
        change->SetMinSize(wxSize(std::max(kChangeButtonSize.GetWidth(), best.GetWidth()),
                                  std::max(kChangeButtonSize.GetHeight(), best.GetHeight())));
        group.grid->Add(change, 0, wxALIGN_CENTRE_VERTICAL);
    }
    return group.sizer;
}

wxSizer* ConfigPanel::createPacketLayerGroup()
{
    const Group group =
        makeGroup(this, "Packet Layer", {"\nProtocol", "Char\nTimer", "Frame\nSize", "EOM\nChar"});
    for (int n = 0; n < kChannelCount; ++n) {
        addChoice(group, ID_PROTOCOL + n, kProtocolWidth, {ConfigWord::Slip, ConfigWord::Modbus, ConfigWord::Custom});
        addText(group, ID_CHAR_TIMER + n, kNumberWidth);
        addText(group, ID_FRAME_SIZE + n, kNumberWidth);
        addText(group, ID_EOM_CHAR + n, kNumberWidth);
    }
    return group.sizer;
}

wxSizer* ConfigPanel::createStreamsGroup()
{
    const Group group = makeGroup(this, "Streams", {"\nType", "\nSID"});
    for (int n = 0; n < kChannelCount; ++n) {
        addChoice(group, ID_STREAM_TYPE + n, kStreamTypeWidth, {ConfigWord::User, ConfigWord::Trunk});
        addText(group, ID_SID + n, kNumberWidth);
    }
    return group.sizer;
}
