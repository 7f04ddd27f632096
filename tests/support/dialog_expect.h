#pragma once

#include <functional>

#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include "support/wx_print.h"

// Answers a modal dialog of type T by running a function on it (which may inspect it, press its
// buttons or change its controls) and returning the function's result as ShowModal's result.
template <class T>
class ExpectDialog : public wxExpectModalBase<T, ExpectDialog<T>> {
public:
    explicit ExpectDialog(std::function<int(T*)> answer) : answer_(std::move(answer)) {}

protected:
    int OnInvoked(T* dialog) const override { return answer_(dialog); }

private:
    std::function<int(T*)> answer_;
};

// Answers a message box after checking its text and caption.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage> {
public:
    ExpectMessage(wxString message, wxString caption, int answer)
        : message_(std::move(message)), caption_(std::move(caption)), answer_(answer)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* box) const override
    {
        EXPECT_EQ(box->GetMessage(), message_);
        EXPECT_EQ(box->GetTitle(), caption_);
        switch (answer_) {
        case wxYES: return wxID_YES;
        case wxNO: return wxID_NO;
        case wxOK: return wxID_OK;
        case wxCANCEL: return wxID_CANCEL;
        default: return answer_;
        }
    }

private:
    wxString message_;
    wxString caption_;
    int answer_;
};
