#include <string>

#include <gtest/gtest.h>
#include <wx/menu.h>

#include "app/main_frame.h"
#include "link/serial_ports.h"
#include "support/temp_dir.h"
#include "support/wx_print.h"

namespace {

// A port announced by another program (the router simulator, a test rig) is offered in the
// Settings > Port menu by its link path.
TEST(PortMenu, ListsAnnouncedVirtualPorts)
{
    ScopedTempHome home;
    writeFileBytes(home.dir().file("device"), "");
    VirtualPortAnnouncement announcement;
    std::string error;
    ASSERT_TRUE(announcement.announce(virtualPortDirectory(), "router0", home.dir().file("device"), &error))
        << error;

    auto* frame =
        new MainFrame(nullptr, wxID_ANY, "test", wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE);
    const wxString link = wxString::FromUTF8(announcement.linkPath());
    const int index = frame->getPorts().Index(link);
    ASSERT_NE(index, wxNOT_FOUND);

    wxMenuItem* portMenu = frame->GetMenuBar()->FindItem(ID_PORT_MENU);
    ASSERT_NE(portMenu, nullptr);
    ASSERT_NE(portMenu->GetSubMenu(), nullptr);
    wxMenuItem* item = portMenu->GetSubMenu()->FindItem(ID_PORT_FIRST + index);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetItemLabelText(), link);
    frame->Destroy();
}

} // namespace
