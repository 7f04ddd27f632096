/*
 * Tests the per-channel controls of the main window against the configuration pool behind them.
 * Most tests write pool items and call refreshFromPool() to load the controls, or operate controls
 * and read the neighbouring controls or the pool. They cover the protocol presets, which fields
 * can be edited, a reduced channel count, the serial summaries, the modal character layer dialog
 * and the layout. Channels count from zero in control ids and pool keys, so channel n has the
 * control "first id + n" and items such as "Name0".
 */
#include <algorithm>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/testing.h>

#include "app/char_layer_dialog.h"
#include "app/frame_fixture.h"
#include "support/dialog_expect.h"

namespace {

using ConfigPanelTest = MainFrameFixture;

// Every per-channel control but the enable box, with its name for failure messages.
struct ChannelControl {
    const char* name;
    // The control's id for channel 0; adding n gives the one for channel n.
    int firstId;
};
constexpr ChannelControl kRowControls[] = {
    {"name", ID_CHANNEL_NAME},         {"application", ID_CHANNEL_APPLICATION}, {"summary", ID_SERIAL_SUMMARY},
    {"change button", ID_CHAR_LAYER_BUTTON}, {"protocol", ID_PROTOCOL},    {"char timer", ID_CHAR_TIMER},
    {"frame size", ID_FRAME_SIZE},     {"eom char", ID_EOM_CHAR},               {"stream type", ID_STREAM_TYPE},
    {"sid", ID_SID},
};

bool enabled(wxWindow* window)
{
    // IsThisEnabled reads the window's own flag, whereas IsEnabled would also be false under a
    // disabled parent. A null window counts as disabled.
    return window && window->IsThisEnabled();
}

TEST_F(ConfigPanelTest, ChoicesOfferExactlyTheItemsChoicesWithTheValueSelected)
{
    setPoolText(pool(), "Protocol1", "MODBUS");
    // Needed because writing to the pool does not go through the controls; this loads the new
    // value into them.
    frame->refreshFromPool();
    wxChoice* protocol = choice(ID_PROTOCOL, 1);
    // An assertion that stops the test, since the lines below index the entries 0 to 2.
    ASSERT_EQ(protocol->GetCount(), 3u);
    EXPECT_EQ(protocol->GetString(0), "SLIP");
    EXPECT_EQ(protocol->GetString(1), "MODBUS");
    EXPECT_EQ(protocol->GetString(2), "Custom");
    EXPECT_EQ(protocol->GetStringSelection(), "MODBUS");
}

TEST_F(ConfigPanelTest, DefaultConfigurationShowsDefaultsWithPacketFieldsOnlyForCustom)
{
    for (int n = 0; n < kChannelCount; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(enableBox(n)->IsChecked());
        EXPECT_EQ(text(ID_SERIAL_SUMMARY, n)->GetValue(), "9600,N81");
        EXPECT_EQ(text(ID_SID, n)->GetValue(), "0");
        EXPECT_EQ(text(ID_EOM_CHAR, n)->GetValue(), "");
        EXPECT_TRUE(enabled(choice(ID_PROTOCOL, n)));
        EXPECT_TRUE(enabled(text(ID_SID, n)));
        EXPECT_FALSE(enabled(text(ID_CHAR_TIMER, n))); // SLIP
    }
}

TEST_F(ConfigPanelTest, ProtocolPresetsOverwriteTypedFieldsAndSetEditability)
{
    const struct {
        const char* protocol;
        const char* charTimer;
        const char* frameSize;
        const char* eomChar;
        bool editable;
    } cases[] = {
        {"MODBUS", "4", "255", "", false},
        {"Custom", "10", "20", "13", true},
        {"SLIP", "", "", "", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.protocol);
        // These numbers differ from each preset in the table, so a field that the preset failed to
        // overwrite, or to blank as SLIP does, would keep its number and be noticed. ChangeValue
        // sends no text event, so choosing the protocol is the only step that triggers anything.
        text(ID_CHAR_TIMER, 2)->ChangeValue("99");
        text(ID_FRAME_SIZE, 2)->ChangeValue("98");
        text(ID_EOM_CHAR, 2)->ChangeValue("97");
        choose(choice(ID_PROTOCOL, 2), row.protocol);
        EXPECT_EQ(text(ID_CHAR_TIMER, 2)->GetValue(), row.charTimer);
        EXPECT_EQ(text(ID_FRAME_SIZE, 2)->GetValue(), row.frameSize);
        EXPECT_EQ(text(ID_EOM_CHAR, 2)->GetValue(), row.eomChar);
        for (int id : {ID_CHAR_TIMER, ID_FRAME_SIZE, ID_EOM_CHAR})
            EXPECT_EQ(enabled(text(id, 2)), row.editable) << id;
        // The other channels are not touched.
        EXPECT_EQ(text(ID_CHAR_TIMER, 1)->GetValue(), "0");
    }
}

TEST_F(ConfigPanelTest, PresetsReachTheItemsOnlyAtTheNextTransfer)
{
    choose(choice(ID_PROTOCOL, 0), "MODBUS");
    // The control already shows the preset's 255, but the pool keeps its old 0 until
    // TransferDataFromWindow() copies the fields over.
    EXPECT_EQ(poolInt(pool(), "FrameSize0"), 0);
    ASSERT_TRUE(frame->TransferDataFromWindow());
    EXPECT_EQ(poolText(pool(), "Protocol0"), "MODBUS");
    EXPECT_EQ(poolInt(pool(), "CharTimer0"), 4);
    EXPECT_EQ(poolInt(pool(), "FrameSize0"), 255);
    // MODBUS leaves the end-of-message field empty, and an empty field is stored as -1.
    EXPECT_EQ(poolInt(pool(), "EOMChar0"), -1);
}

TEST_F(ConfigPanelTest, EnablingFollowsEnableBoxStreamTypeAndProtocol)
{
    // The sid and protocol controls need an enabled channel of type User, the packet fields an
    // enabled channel with protocol Custom, and the rest only an enabled channel. The third row
    // shows that the conditions are separate: Trunk with Custom locks the protocol but leaves the
    // packet fields editable.
    const struct {
        bool on;
        const char* streamType;
        const char* protocol;
        bool sidAndProtocol;
        bool packetFields;
        bool rest; // name, application, summary, change button, stream type
    } cases[] = {
        {true, "User", "Custom", true, true, true},
        {true, "User", "SLIP", true, false, true},
        {true, "Trunk", "Custom", false, true, true},
        {false, "User", "Custom", false, false, false},
        {false, "Trunk", "SLIP", false, false, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.on << " " << row.streamType << " " << row.protocol);
        // SetStringSelection sends no event, so the handler that forces SLIP for a Trunk does not
        // run and the pair Trunk and Custom can be set up. The enable box comes last, when both
        // choices already hold the row's values.
        ASSERT_TRUE(choice(ID_STREAM_TYPE, 2)->SetStringSelection(row.streamType));
        ASSERT_TRUE(choice(ID_PROTOCOL, 2)->SetStringSelection(row.protocol));
        setChecked(enableBox(2), row.on);

        // The box itself stays usable when unchecked, or the channel could not be switched on
        // again.
        EXPECT_TRUE(enabled(enableBox(2)));
        EXPECT_EQ(enabled(text(ID_SID, 2)), row.sidAndProtocol);
        EXPECT_EQ(enabled(choice(ID_PROTOCOL, 2)), row.sidAndProtocol);
        for (int id : {ID_CHAR_TIMER, ID_FRAME_SIZE, ID_EOM_CHAR})
            EXPECT_EQ(enabled(text(id, 2)), row.packetFields) << id;
        for (int id : {ID_CHANNEL_NAME, ID_CHANNEL_APPLICATION, ID_SERIAL_SUMMARY, ID_CHAR_LAYER_BUTTON,
                       ID_STREAM_TYPE})
            EXPECT_EQ(enabled(frame->FindWindow(id + 2)), row.rest) << id;
    }
}

TEST_F(ConfigPanelTest, TrunkForcesSlipWithoutRunningThePresets)
{
    choose(choice(ID_PROTOCOL, 2), "Custom");
    // Typed after choosing Custom, because that choice fills the three fields with its own
    // presets.
    text(ID_CHAR_TIMER, 2)->ChangeValue("7");
    text(ID_FRAME_SIZE, 2)->ChangeValue("8");
    text(ID_EOM_CHAR, 2)->ChangeValue("9");

    choose(choice(ID_STREAM_TYPE, 2), "Trunk");
    EXPECT_EQ(choice(ID_PROTOCOL, 2)->GetStringSelection(), "SLIP");
    EXPECT_FALSE(enabled(choice(ID_PROTOCOL, 2)));
    EXPECT_FALSE(enabled(text(ID_SID, 2)));
    // Choosing SLIP by hand would have blanked these fields; when the stream type forces it, the
    // typed values stay and are merely locked.
    EXPECT_EQ(text(ID_CHAR_TIMER, 2)->GetValue(), "7");
    EXPECT_EQ(text(ID_FRAME_SIZE, 2)->GetValue(), "8");
    EXPECT_EQ(text(ID_EOM_CHAR, 2)->GetValue(), "9");
    EXPECT_FALSE(enabled(text(ID_CHAR_TIMER, 2)));

    choose(choice(ID_STREAM_TYPE, 2), "User");
    // Going back to User unlocks the protocol but does not bring back the earlier Custom.
    EXPECT_EQ(choice(ID_PROTOCOL, 2)->GetStringSelection(), "SLIP");
    EXPECT_TRUE(enabled(choice(ID_PROTOCOL, 2)));
    EXPECT_TRUE(enabled(text(ID_SID, 2)));
}

TEST_F(ConfigPanelTest, ChannelCountFourDisablesAndResetsChannelsFiveAndSix)
{
    // Names are set on both sides of the limit: with four channels, index 3 is the last one kept
    // and index 4 the first one reset.
    setPoolText(pool(), "Name4", "left over");
    setPoolText(pool(), "Name3", "kept");
    setPoolInt(pool(), ConfigKey::ChannelCount, 4);
    frame->refreshFromPool();

    EXPECT_EQ(poolText(pool(), "Name3"), "kept");
    for (int n : {4, 5}) {
        SCOPED_TRACE(n);
        // The reset reaches the pool as well as the window: refreshFromPool() clears the items of
        // the surplus channels.
        EXPECT_EQ(poolInt(pool(), channelKey(ConfigKey::Enable, n)), 0);
        EXPECT_EQ(poolText(pool(), channelKey(ConfigKey::Name, n)), "");
        EXPECT_FALSE(pool().findItem(channelKey(ConfigKey::Name, n))->isActive());
        EXPECT_FALSE(enabled(enableBox(n)));
        EXPECT_FALSE(enableBox(n)->IsChecked());
        for (const ChannelControl& c : kRowControls)
            EXPECT_FALSE(enabled(frame->FindWindow(c.firstId + n))) << c.name;
        EXPECT_EQ(text(ID_SERIAL_SUMMARY, n)->GetValue(), "");
    }
    EXPECT_TRUE(enabled(enableBox(3)));
    EXPECT_EQ(text(ID_SERIAL_SUMMARY, 3)->GetValue(), "9600,N81");
}

TEST_F(ConfigPanelTest, NewAfterEditingRestoresEveryChannel)
{
    setPoolInt(pool(), ConfigKey::ChannelCount, 2);
    setPoolText(pool(), "Name0", "edited");
    frame->refreshFromPool();
    // Proves that the smaller count took effect; otherwise the checks after the New command could
    // pass without anything having been restored.
    ASSERT_FALSE(enabled(enableBox(5)));

    command(ID_TOOL_NEW);
    for (int n = 0; n < kChannelCount; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(enableBox(n)->IsChecked());
        EXPECT_TRUE(enabled(choice(ID_PROTOCOL, n)));
        EXPECT_EQ(text(ID_CHANNEL_NAME, n)->GetValue(), "");
        EXPECT_EQ(text(ID_SERIAL_SUMMARY, n)->GetValue(), "9600,N81");
    }
}

TEST_F(ConfigPanelTest, SummariesShowBaudParityDataAndStopBits)
{
    setPoolText(pool(), "BaudRate1", "115200");
    setPoolText(pool(), "Parity1", "Even");
    setPoolText(pool(), "DataBits1", "7");
    setPoolText(pool(), "StopBits1", "2");
    // Rebuilds the summaries straight from the pool, without a full refresh. The text is the baud
    // rate, a comma, the parity's first letter, the data bits and the stop bits: 115200, Even, 7
    // and 2 give "115200,E72".
    frame->updateSerialSummaries();
    EXPECT_EQ(text(ID_SERIAL_SUMMARY, 1)->GetValue(), "115200,E72");
    EXPECT_EQ(text(ID_SERIAL_SUMMARY, 0)->GetValue(), "9600,N81");
}

// ---------------------------------------------------------------------------------------------
// Character layer dialog

wxChoice* dialogChoice(wxDialog* dialog, int id)
{
    // Gives null when the control is missing or is not a wxChoice; callers use the result
    // unchecked.
    return wxDynamicCast(dialog->FindWindow(id), wxChoice);
}

// Presses a dialog button the way the user does, then returns what ShowModal would.
int press(wxDialog* dialog, int id)
{
    // Under wxTEST_DIALOG no modal loop runs that could deliver a click, so the button event is
    // built and sent to the dialog by hand. Returning the id alone would skip the dialog's own
    // handling of OK, and the edited choices would not be stored.
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(dialog->FindWindow(id));
    dialog->ProcessWindowEvent(event);
    return id;
}

TEST_F(ConfigPanelTest, CharacterLayerDialogShowsAndStoresTheChannelsSettings)
{
    setPoolText(pool(), "BaudRate2", "2400");
    setPoolText(pool(), "Parity2", "Odd");
    setPoolText(pool(), "StopBits2", "2");

    // The click opens a modal dialog, so the expectation has to be in place beforehand. The lambda
    // runs in place of the modal loop, and its return value becomes the result of ShowModal.
    wxTEST_DIALOG(click(ID_CHAR_LAYER_BUTTON + 2), ExpectDialog<CharLayerSetupDialog>([](CharLayerSetupDialog* d) {
                      // The title counts channels from one, so index 2 is channel 3.
                      EXPECT_EQ(d->GetTitle(), "Channel 3 Character Layer");
                      d->InitDialog(); // what showing the dialog does
                      EXPECT_EQ(dialogChoice(d, ID_CHAR_LAYER_SPEED)->GetStringSelection(), "2400");
                      EXPECT_EQ(dialogChoice(d, ID_CHAR_LAYER_PARITY)->GetStringSelection(), "Odd");
                      EXPECT_EQ(dialogChoice(d, ID_CHAR_LAYER_DATA_BITS)->GetStringSelection(), "8");
                      EXPECT_EQ(dialogChoice(d, ID_CHAR_LAYER_STOP_BITS)->GetStringSelection(), "2");
                      EXPECT_EQ(dialogChoice(d, ID_CHAR_LAYER_SPEED)->GetCount(), 10u);
                      dialogChoice(d, ID_CHAR_LAYER_SPEED)->SetStringSelection("19200");
                      dialogChoice(d, ID_CHAR_LAYER_DATA_BITS)->SetStringSelection("7");
                      return press(d, wxID_OK);
                  }));

    EXPECT_EQ(poolText(pool(), "BaudRate2"), "19200");
    EXPECT_EQ(poolText(pool(), "DataBits2"), "7");
    // Speed and data bits come from the dialog; the odd parity and two stop bits are the values
    // set before it opened and must survive the round trip.
    EXPECT_EQ(text(ID_SERIAL_SUMMARY, 2)->GetValue(), "19200,O72");
}

TEST_F(ConfigPanelTest, CancelledCharacterLayerDialogChangesNothing)
{
    wxTEST_DIALOG(click(ID_CHAR_LAYER_BUTTON), ExpectDialog<CharLayerSetupDialog>([](CharLayerSetupDialog* d) {
                      d->InitDialog();
                      // A real change, so that the checks below can tell a discarded edit from one
                      // that was stored.
                      dialogChoice(d, ID_CHAR_LAYER_SPEED)->SetStringSelection("300");
                      return press(d, wxID_CANCEL);
                  }));
    EXPECT_EQ(poolText(pool(), "BaudRate0"), "9600");
    EXPECT_EQ(text(ID_SERIAL_SUMMARY, 0)->GetValue(), "9600,N81");
}

// ---------------------------------------------------------------------------------------------
// Layout at the window's fixed size

TEST_F(ConfigPanelTest, EveryControlFitsInsideTheFixedSizeWindow)
{
    // Makes the frame lay out its controls now, so that the positions read below are current.
    frame->SendSizeEvent();
    wxWindow* panel = frame->getPanel();
    // Screen coordinates put the panel and its controls on one scale, even where a control's
    // direct parent is another window. Contains() demands the whole rectangle, so a control cut
    // off at an edge fails too.
    const wxRect visible(panel->GetScreenPosition(), panel->GetClientSize());
    auto check = [&](wxWindow* window, const wxString& what) {
        const wxRect rect(window->GetScreenPosition(), window->GetSize());
        EXPECT_TRUE(visible.Contains(rect)) << what << " at " << rect.x << "," << rect.y << " " << rect.width
                                            << "x" << rect.height << " outside " << visible.x << ","
                                            << visible.y << " " << visible.width << "x" << visible.height;
    };
    for (int n = 0; n < kChannelCount; ++n) {
        check(enableBox(n), wxString::Format("enable %d", n));
        for (const ChannelControl& c : kRowControls)
            check(frame->FindWindow(c.firstId + n), wxString::Format("%s %d", c.name, n));
    }
    check(frame->FindWindow(ID_DESCRIPTION), "description");
    for (int n = 0; n < kChannelCount; ++n) {
        // Rows line up across the four groups.
        const int row = text(ID_CHANNEL_NAME, n)->GetScreenPosition().y;
        // The tops of the controls are compared, with one pixel of tolerance.
        EXPECT_NEAR(choice(ID_PROTOCOL, n)->GetScreenPosition().y, row, 1) << n;
        EXPECT_NEAR(text(ID_SID, n)->GetScreenPosition().y, row, 1) << n;
    }
}

// "Change" is 42 x 20 where its label fits; in fonts that need more, the button takes what the
// label needs instead of clipping it.
TEST_F(ConfigPanelTest, ChangeButtonsShowTheirWholeLabel)
{
    frame->SendSizeEvent();
    for (int n = 0; n < kChannelCount; ++n) {
        SCOPED_TRACE(n);
        auto* change = control<wxButton>(ID_CHAR_LAYER_BUTTON + n);
        const wxSize size = change->GetSize();
        const wxSize best = change->GetBestSize();
        // The larger of the two applies: a best width of 35 still demands 42, while a best width
        // of 60 demands 60.
        EXPECT_GE(size.GetWidth(), std::max(42, best.GetWidth()));
        EXPECT_GE(size.GetHeight(), std::max(20, best.GetHeight()));
        // Strictly wider than the bare text, since the button's border needs room as well.
        EXPECT_GT(size.GetWidth(), change->GetTextExtent("Change").GetWidth());
    }
}

} // namespace
