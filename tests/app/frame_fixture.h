#pragma once

#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "app/config_panel.h"
#include "app/main_frame.h"
#include "config/config_schema.h"
#include "support/temp_dir.h"

// A shown main window with its own temporary home (settings), removed after each test.
class MainFrameFixture : public testing::Test {
protected:
    void SetUp() override
    {
        frame = new MainFrame(nullptr, wxID_ANY, "VQN4 Stream Router Configuration Programmer", wxPoint(20, 20),
                              wxSize(628, 460),
                              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX);
        frame->Show();
    }

    void TearDown() override
    {
        frame->Destroy();
        wxTheApp->ProcessPendingEvents(); // deletes the frame
    }

    ConfigurationPool& pool() { return frame->getPool(); }

    // The one route giveOneRoute stores, as the pool holds it.
    static constexpr const char* kOneRoute = "1;1;0;2;to the logger";
    // Gives the configuration one route (Save and Write need one) and shows it.
    void giveOneRoute()
    {
        setPoolInt(pool(), ConfigKey::RouteCount, 1);
        setPoolText(pool(), "Route0", kOneRoute);
        frame->refreshFromPool();
    }

    // The Save command, its file dialog answered with file.
    void saveAs(const std::string& file)
    {
        wxTEST_DIALOG(command(ID_FILE_SAVE), wxExpectModal<wxFileDialog>(file));
    }

    template <class T>
    T* control(int id)
    {
        T* found = wxDynamicCast(frame->FindWindow(id), T);
        EXPECT_NE(found, nullptr) << "no control " << id;
        return found;
    }

    wxTextCtrl* text(int firstId, int channel) { return control<wxTextCtrl>(firstId + channel); }
    wxChoice* choice(int firstId, int channel) { return control<wxChoice>(firstId + channel); }
    wxCheckBox* enableBox(int channel) { return control<wxCheckBox>(ID_CHANNEL_ENABLE + channel); }

    // What the user's selection in a choice does: the selection changes, then its event runs.
    void choose(wxChoice* choice, const wxString& selection)
    {
        ASSERT_TRUE(choice->SetStringSelection(selection)) << selection;
        wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
        event.SetEventObject(choice);
        event.SetInt(choice->GetSelection());
        event.SetString(selection);
        choice->ProcessWindowEvent(event);
    }

    void setChecked(wxCheckBox* box, bool checked)
    {
        box->SetValue(checked);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(checked ? 1 : 0);
        box->ProcessWindowEvent(event);
    }

    void command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    }

    void click(int buttonId)
    {
        wxWindow* button = frame->FindWindow(buttonId);
        ASSERT_NE(button, nullptr);
        wxCommandEvent event(wxEVT_BUTTON, buttonId);
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    }

    ScopedTempHome home;
    MainFrame* frame = nullptr;
};
