/*
 * Opens the device error box for real and lets wxWidgets' dialog hooks answer it, so the tests run
 * without a user. The first test inspects the box itself, the second checks text, caption and
 * returned answer for numbers that have no error text of their own.
 */
#include <gtest/gtest.h>
#include <wx/testing.h>

#include "device/device_errors.h"
#include "device/ui/error_report.h"
#include "support/dialog_expect.h"

namespace {

// ---------------------------------------------------------------------------------------------
// reportDeviceError

TEST(ReportDeviceError, ShowsNumberedCaptionTextAndErrorIcon)
{
    int result = 0;
    // Copied out by the hook because the box exists only during the call. The hook answers with
    // the button id wxID_OK, while reportDeviceError() returns the flag wxOK.
    long style = 0;
    wxTEST_DIALOG(result = reportDeviceError(nullptr, DeviceError::timeout, wxOK, ""),
                  ExpectDialog<wxMessageDialog>([&](wxMessageDialog* box) {
                      EXPECT_EQ(box->GetTitle(), "Device Error #004");
                      EXPECT_EQ(box->GetMessage(), deviceErrorText(DeviceError::timeout) + "\n");
                      style = box->GetMessageDialogStyle();
                      return int(wxID_OK);
                  }));
    EXPECT_EQ(result, wxOK);
    EXPECT_TRUE(style & wxICON_ERROR);
    EXPECT_TRUE(style & wxOK);
    EXPECT_FALSE(style & wxYES_NO);
}

TEST(ReportDeviceError, UnknownNumbersAreNamedAndYesNoAnswersReturned)
{
    // Zero appears with both answers to show that the result follows the button and not the
    // number; -3 covers a negative value. For 18 the text reads "Unknown Device Error (18)." with
    // the question on the next line.
    const struct {
        int number;
        int answer;
    } cases[] = {{0, wxYES}, {0, wxNO}, {18, wxYES}, {-3, wxNO}};
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.number << " " << row.answer);
        int result = 0;
        wxTEST_DIALOG(result = reportDeviceError(nullptr, DeviceError(row.number), wxYES_NO, "Continue Anyway?"),
                      ExpectMessage(wxString::Format("Unknown Device Error (%d).\nContinue Anyway?", row.number),
                                    deviceErrorCaption(DeviceError(row.number)), row.answer));
        EXPECT_EQ(result, row.answer);
    }
}

} // namespace
