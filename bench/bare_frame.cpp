// The baseline for the start-up and memory figures: a bare toolkit frame of the main window's
// size, built the same way as the program.

#include <wx/app.h>
#include <wx/frame.h>

class BareApp : public wxApp {
public:
    bool OnInit() override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Bare toolkit frame", wxPoint(20, 20), wxSize(628, 460),
                                  wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX);
        frame->Centre();
        frame->Show();
        return true;
    }
};

wxIMPLEMENT_APP(BareApp);
