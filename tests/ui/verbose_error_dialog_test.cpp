/*
 * Drives a real VerboseErrorDialog through its wx controls and checks its buttons, its foldable
 * details pane and the text put into that pane. The tests build a dialog on the stack under the
 * fixture's parent frame, find controls by window id, and press buttons with synthetic events, so
 * no event loop or user is needed. Size checks take the folded size first and compare later sizes
 * with it. Text checks feed messages from a string array, a configuration pool or a compiler-like
 * object, and compare the whole pane.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/sstream.h>
#include <wx/textctrl.h>

#include "config/config_schema.h"
#include "ui/verbose_error_dialog.h"

namespace {

// A test's dialog is a local variable, so it is gone before this fixture's destructor destroys the
// parent. That order matters: a wx parent deletes the children it still has, and a dialog on the
// stack must not be deleted that way.
class VerboseErrorDialogTest : public testing::Test {
protected:
    VerboseErrorDialogTest() { parent = new wxFrame(nullptr, wxID_ANY, "parent"); }
    ~VerboseErrorDialogTest() override { parent->Destroy(); }

    static wxString detailsOf(const VerboseErrorDialog& dialog)
    {
        return wxDynamicCast(dialog.FindWindow(ID_VERBOSE_DETAILS), wxTextCtrl)->GetValue();
    }

    // The event goes straight to the button and, being a command event, travels up to the dialog
    // when the button does not handle it. All of this happens before the call returns, so a test
    // can check the outcome on its next line, even for a dialog that was not shown.
    static void press(wxDialog& dialog, int id)
    {
        wxWindow* button = dialog.FindWindow(id);
        // The cast gives null both for a missing id and for a control that is no button. A failed
        // ASSERT leaves only this helper, not the calling test, and it is why the helper returns
        // void.
        ASSERT_TRUE(wxDynamicCast(button, wxButton)) << id;
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    }

    wxFrame* parent = nullptr;
};

TEST_F(VerboseErrorDialogTest, YesNoDialogHasYesNoAndDetailsButtons)
{
    VerboseErrorDialog dialog(parent, wxID_ANY, "File Read Error", "message", wxYES_NO);
    auto* yes = wxDynamicCast(dialog.FindWindow(wxID_YES), wxButton);
    ASSERT_TRUE(yes);
    EXPECT_EQ(yes->GetLabel(), "&Yes");
    // The default item is the button that Enter activates, so here Enter means Yes.
    EXPECT_EQ(dialog.GetDefaultItem(), yes);
    ASSERT_TRUE(dialog.FindWindow(wxID_NO));
    EXPECT_EQ(dialog.FindWindow(wxID_NO)->GetLabel(), "&No");
    EXPECT_EQ(dialog.FindWindow(ID_VERBOSE_DETAILS_BUTTON)->GetLabel(), "&Details >>");
    EXPECT_FALSE(dialog.FindWindow(wxID_OK));
    EXPECT_EQ(dialog.GetTitle(), "File Read Error");
}

TEST_F(VerboseErrorDialogTest, OkDialogHasNoYesOrNoButton)
{
    VerboseErrorDialog dialog(parent, wxID_ANY, "Syntax Errors Found", "message", wxOK);
    auto* ok = wxDynamicCast(dialog.FindWindow(wxID_OK), wxButton);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->GetLabel(), "&OK");
    EXPECT_EQ(dialog.GetDefaultItem(), ok);
    EXPECT_FALSE(dialog.FindWindow(wxID_YES));
    EXPECT_FALSE(dialog.FindWindow(wxID_NO));
    EXPECT_TRUE(dialog.FindWindow(ID_VERBOSE_DETAILS_BUTTON));
}

TEST_F(VerboseErrorDialogTest, ButtonsEndTheDialogWithTheirResults)
{
    // The two results are of different kinds: Yes returns the style constant wxYES, not its id
    // wxID_YES, while No returns its own id. Callers have to compare with exactly these values.
    const struct {
        int button;
        int result;
    } cases[] = {{wxID_YES, wxYES}, {wxID_NO, wxID_NO}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.button);
        VerboseErrorDialog dialog(parent, wxID_ANY, "t", "m", wxYES_NO);
        // Shown modeless, since ShowModal() would block before the button could be pressed. The
        // return code and the hidden window then prove that the press ended the dialog.
        dialog.Show();
        press(dialog, row.button);
        EXPECT_EQ(dialog.GetReturnCode(), row.result);
        EXPECT_FALSE(dialog.IsShown());
    }
    VerboseErrorDialog okDialog(parent, wxID_ANY, "t", "m", wxOK);
    EXPECT_EQ(okDialog.GetAffirmativeId(), wxID_OK);
    okDialog.Show();
    press(okDialog, wxID_OK);
    EXPECT_FALSE(okDialog.IsShown());
}

TEST_F(VerboseErrorDialogTest, DetailsStartFoldedAndUnfoldByTheirHeightPlusTen)
{
    VerboseErrorDialog dialog(parent, wxID_ANY, "t", "m", wxYES_NO);
    const wxSize folded = dialog.GetSize();
    auto* details = dialog.FindWindow(ID_VERBOSE_DETAILS);
    ASSERT_TRUE(details);
    EXPECT_EQ(details->GetSize(), wxSize(420, 70));
    EXPECT_FALSE(dialog.areDetailsShown());
    // With the height of 70 checked above, the delta is 70 + 10 = 80 pixels.
    EXPECT_EQ(dialog.getDetailsDelta(), details->GetSize().GetHeight() + 10);

    press(dialog, ID_VERBOSE_DETAILS_BUTTON);
    EXPECT_TRUE(dialog.areDetailsShown());
    EXPECT_EQ(dialog.GetSize(), wxSize(folded.GetWidth(), folded.GetHeight() + dialog.getDetailsDelta()));
    // The label keeps its ">>" while the details are open; the state is read from
    // areDetailsShown(), not from the caption.
    EXPECT_EQ(dialog.FindWindow(ID_VERBOSE_DETAILS_BUTTON)->GetLabel(), "&Details >>");

    press(dialog, ID_VERBOSE_DETAILS_BUTTON);
    EXPECT_FALSE(dialog.areDetailsShown());
    // Folding gives back exactly the first size, so repeated toggling cannot make the dialog
    // creep.
    EXPECT_EQ(dialog.GetSize(), folded);
}

TEST_F(VerboseErrorDialogTest, ShowDetailsChangesOnlyWhenTheStateDiffers)
{
    VerboseErrorDialog dialog(parent, wxID_ANY, "t", "m", wxOK);
    const wxSize folded = dialog.GetSize();
    dialog.showDetails(true);
    // The second call must do nothing. If it added the delta again, the dialog would be two deltas
    // taller than when folded; the repeated false below guards the way back in the same manner.
    dialog.showDetails(true);
    EXPECT_EQ(dialog.GetSize().GetHeight(), folded.GetHeight() + dialog.getDetailsDelta());
    dialog.showDetails(false);
    dialog.showDetails(false);
    EXPECT_EQ(dialog.GetSize(), folded);
}

TEST_F(VerboseErrorDialogTest, EachMessageBecomesOneLineOfDetails)
{
    VerboseErrorDialog dialog(parent, wxID_ANY, "t", "m", wxOK);
    wxArrayString messages;
    // Each carriage return and each line feed becomes one space, so "\r\n" leaves two spaces and a
    // lone "\r" or "\n" leaves one. Only the end of a message adds a line break.
    messages.Add("first\r\nsecond");
    messages.Add("third\rfourth\nfifth");
    dialog.addErrorDetails(messages);
    EXPECT_EQ(detailsOf(dialog), "first  second\nthird fourth fifth\n");
}

// A long message stays on one line: the details never wrap, and they widen (with the dialog)
// until the line fits in them.
TEST_F(VerboseErrorDialogTest, LongDetailLinesKeepToOneLineInWiderDetails)
{
    const wxString longLine =
        "Route D :  Duplicated route (SOURCE ch:1 sid:0, DESTINATION ch:2)  is included in route A";
    VerboseErrorDialog dialog(parent, wxID_ANY, "Route Errors Found", "2 errors found in route table.\n",
                              wxOK);
    const int foldedHeight = dialog.GetSize().GetHeight();
    const int narrowWidth = dialog.GetSize().GetWidth();
    auto* details = wxDynamicCast(dialog.FindWindow(ID_VERBOSE_DETAILS), wxTextCtrl);
    ASSERT_TRUE(details);
    EXPECT_TRUE(details->HasFlag(wxHSCROLL)) << "lines never wrap";

    dialog.addErrorDetails(wxArrayString(1, &longLine));
    dialog.Show();
    EXPECT_GT(details->GetSize().GetWidth(), details->GetTextExtent(longLine).GetWidth());
    // The dialog grows by as much as the details do beyond their initial 420: details of 600 would
    // mean a dialog 180 wider.
    EXPECT_EQ(dialog.GetSize().GetWidth() - narrowWidth, details->GetSize().GetWidth() - 420);
    EXPECT_EQ(dialog.GetSize().GetHeight(), foldedHeight) << "only the width changes";
    EXPECT_FALSE(dialog.areDetailsShown());

    const wxString shortLine = "Route A : Source channel is not enabled";
    dialog.addErrorDetails(wxArrayString(1, &shortLine));
    // The second call appends, so the long line is still in the pane and still needs its width.
    EXPECT_GT(details->GetSize().GetWidth(), details->GetTextExtent(longLine).GetWidth()) << "never narrower";
}

TEST_F(VerboseErrorDialogTest, PoolErrorsAreAppendedInOrder)
{
    ConfigurationPool pool;
    // The pool has to be built before it reads, since the keys it knows come from here.
    buildConfigurationPool(pool);
    // One value out of range and one unknown key: reading goes on after the first error, so both
    // lines are reported, numbered from 1.
    wxStringInputStream input("SID0=300\r\nBogus=1\r\n");
    ASSERT_EQ(pool.readValuesFromStream(input), ConfigPoolStatus::error);

    VerboseErrorDialog dialog(parent, wxID_ANY, "t", "m", wxOK);
    dialog.addErrorDetails(pool);
    EXPECT_EQ(detailsOf(dialog), "Line 1: channel 0 SID is out of range. It must be a number between 0 and 255\n"
                                 "Line 2: Unknown configuration key 'Bogus'.\n");
}

// Anything that lists its messages like the route compiler does.
struct CompilerMessages {
    wxArrayString texts;
    // The struct has no base class, so these two signatures are all that addErrorDetails() can
    // rely on: a count, and a text for each index from 0 to one below it.
    int getErrorCount() const { return static_cast<int>(texts.size()); }
    wxString getError(int index) const { return texts[index]; }
};

TEST_F(VerboseErrorDialogTest, CompilerErrorsAreAppendedInOrder)
{
    CompilerMessages compiler;
    compiler.texts.Add("Route A : Source channel is not enabled");
    // The line break inside this message becomes a space, so two errors still give two lines.
    compiler.texts.Add("Route B : Specified stream range (1-x) can't be interpreted\n(Internal error # rc001)");
    VerboseErrorDialog dialog(parent, wxID_ANY, "t", "m", wxOK);
    dialog.addErrorDetails(compiler);
    EXPECT_EQ(detailsOf(dialog), "Route A : Source channel is not enabled\n"
                                 "Route B : Specified stream range (1-x) can't be interpreted (Internal error # rc001)\n");
}

} // namespace
