#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include "support/assert_handler.h"

namespace {

// The window tests run without the program's own start-up: each test builds what it needs.
class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// Registered first, so it is asked last: any modal dialog that no test expectation answered is
// a failure, and the dialog is dismissed instead of waiting for a person.
class UnexpectedDialogHook : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override
    {
        wxString what = dialog->GetTitle();
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            what += " / " + box->GetMessage();
        ADD_FAILURE() << "unexpected modal dialog: " << what.utf8_str().data();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS(); // test discovery at build time has no display

    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "could not open the display\n");
        return 1;
    }
    if (!wxTheApp->CallOnInit())
        return 1;
    installTestAssertHandler();
    UnexpectedDialogHook unexpected;
    unexpected.Register();

    const int result = RUN_ALL_TESTS();

    unexpected.Unregister();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
