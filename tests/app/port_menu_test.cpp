#include <string>

#include <gtest/gtest.h>
#include <wx/menu.h>

#include "app/main_frame.h"
#include "link/port_discovery.h"
#include "link/posix_ports.h"
#include "support/event_loop.h"
#include "support/temp_dir.h"
#include "support/wx_print.h"

namespace {

const std::string kSimulated = "Simulated router"; // the Port menu's last item

// The main window with its ports looked for in an empty system (no sysfs, no stable names) and
// among the ports announced in a temporary runtime directory, which the tests fill and empty.
class PortMenuTest : public testing::Test {
protected:
    void SetUp() override
    {
        writeFileBytes(home.dir().file("device"), "");
        frame =
            new MainFrame(nullptr, wxID_ANY, "test", wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE);
        PortScanPlaces places;
        places.root = home.dir().file("no-system");
        frame->setPortScanPlaces(places);
    }

    void TearDown() override
    {
        frame->Destroy();
        runEventLoopFor(0);
    }

    std::string announce(VirtualPortAnnouncement& announcement, const std::string& name)
    {
        std::string error;
        EXPECT_TRUE(announcement.announce(virtualPortDirectory(), name, home.dir().file("device"), &error))
            << error;
        return announcement.linkPath();
    }

    // What the user does to see the ports: open the Settings menu.
    void openSettingsMenu()
    {
        wxMenuBar* bar = frame->GetMenuBar();
        wxMenuEvent opened(wxEVT_MENU_OPEN, 0, bar->GetMenu(bar->FindMenu("Settings")));
        frame->ProcessWindowEvent(opened);
    }

    wxMenu* portMenu() { return frame->GetMenuBar()->FindItem(ID_PORT_MENU)->GetSubMenu(); }

    // The items of the Port menu as the user reads them, "[x]" before the checked one.
    std::vector<std::string> shownItems()
    {
        std::vector<std::string> items;
        for (wxMenuItem* item : portMenu()->GetMenuItems()) {
            std::string shown = item->IsCheckable() && item->IsChecked() ? "[x] " : "";
            shown += item->GetItemLabelText().utf8_string();
            if (!item->IsEnabled())
                shown += " (disabled)";
            items.push_back(shown);
        }
        return items;
    }

    std::string label(const std::string& link) const
    {
        return link + " — virtual port (" + home.dir().file("device") + ")";
    }

    ScopedTempHome home;
    MainFrame* frame = nullptr;
};

// A port announced by another program (the router simulator, a test rig) is offered in the
// Settings > Port menu by its link path.
TEST_F(PortMenuTest, ListsAnnouncedVirtualPorts)
{
    VirtualPortAnnouncement announcement;
    const wxString link = wxString::FromUTF8(announce(announcement, "router0"));
    openSettingsMenu();
    const int index = frame->getPorts().Index(link);
    ASSERT_NE(index, wxNOT_FOUND);
    wxMenuItem* item = portMenu()->FindItem(ID_PORT_FIRST + index);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetItemLabelText(), wxString::FromUTF8(label(announcement.linkPath())));
}

TEST_F(PortMenuTest, APortThatAppearsAfterStartUpIsListedTheNextTimeTheMenuOpens)
{
    openSettingsMenu();
    EXPECT_EQ(shownItems(), (std::vector<std::string>{"[x] (no serial ports found) (disabled)", kSimulated}));
    EXPECT_EQ(frame->getSelectedPort(), -1);
    EXPECT_EQ(frame->getSelectedPortName(), "");

    VirtualPortAnnouncement announcement;
    const std::string link = announce(announcement, "bench&co"); // '&' is no mnemonic here
    EXPECT_EQ(shownItems().size(), 2u) << "nothing changes until the menu opens";
    openSettingsMenu();
    EXPECT_EQ(shownItems(), (std::vector<std::string>{"[x] " + label(link), kSimulated}));
    EXPECT_EQ(frame->getSelectedPortName(), wxString::FromUTF8(link)) << "with none chosen, the first is";
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), wxString::FromUTF8(link));
}

TEST_F(PortMenuTest, AChosenPortThatGoesStaysChosenAndIsMarkedNotPresent)
{
    VirtualPortAnnouncement first;
    VirtualPortAnnouncement second;
    const std::string a = announce(first, "a");
    const std::string b = announce(second, "b");
    openSettingsMenu();
    const int index = frame->getPorts().Index(wxString::FromUTF8(b));
    ASSERT_NE(index, wxNOT_FOUND);
    wxCommandEvent choose(wxEVT_MENU, ID_PORT_FIRST + index);
    frame->ProcessWindowEvent(choose);

    second.withdraw(); // unplugged
    openSettingsMenu();
    EXPECT_EQ(shownItems(),
              (std::vector<std::string>{label(a), "[x] " + b + " — not present", kSimulated}));
    EXPECT_EQ(frame->getSelectedPortName(), wxString::FromUTF8(b));

    announce(second, "b"); // plugged in again: chosen as before, described again
    openSettingsMenu();
    EXPECT_EQ(shownItems(), (std::vector<std::string>{label(a), "[x] " + label(b), kSimulated}));

    // Another port chosen, the gone one is no longer shown.
    second.withdraw();
    wxCommandEvent chooseFirst(wxEVT_MENU, ID_PORT_FIRST);
    frame->ProcessWindowEvent(chooseFirst);
    openSettingsMenu();
    EXPECT_EQ(shownItems(), (std::vector<std::string>{"[x] " + label(a), kSimulated}));
}

} // namespace
