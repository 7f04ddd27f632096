/*
 * Folds a dialog's details by changing the dialog's client height while the details control keeps
 * its own. attach() measures the control and hooks the events, show() adds or removes delta_, and
 * refit() computes the whole size afresh for the current state; onSize() then places the control.
 */
#include "ui/folding_details.h"

#include <algorithm>

#include <wx/event.h>
#include <wx/sizer.h>
#include <wx/window.h>

void FoldingDetails::attach(wxWindow* dialog, wxWindow* details)
{
    dialog_ = dialog;
    details_ = details;
    // Measured only here: a minimum height of 70 gives 80, and refit() reuses the result.
    delta_ = details_->GetEffectiveMinSize().GetHeight() + 2 * kBorder;
    shown_ = false;
    dialog_->Bind(wxEVT_SHOW, &FoldingDetails::onShow, this);
    dialog_->Bind(wxEVT_SIZE, &FoldingDetails::onSize, this);
    refit();
}

FoldingDetails::~FoldingDetails()
{
    // Null when attach() was never called.
    if (dialog_) {
        dialog_->Unbind(wxEVT_SHOW, &FoldingDetails::onShow, this);
        dialog_->Unbind(wxEVT_SIZE, &FoldingDetails::onSize, this);
    }
}

void FoldingDetails::show(bool shown)
{
    // A repeated call would otherwise add or take away delta_ twice.
    if (shown == shown_)
        return;
    shown_ = shown;
    const wxSize size = dialog_->GetClientSize();
    dialog_->SetClientSize(size.GetWidth(), size.GetHeight() + (shown_ ? delta_ : -delta_));
}

void FoldingDetails::refit()
{
    const wxSize above = dialog_->GetSizer()->CalcMin();
    const int width = std::max(above.GetWidth(), details_->GetEffectiveMinSize().GetWidth() + 2 * kBorder);
    dialog_->SetClientSize(width, above.GetHeight() + (shown_ ? delta_ : 0));
}

void FoldingDetails::onShow(wxShowEvent& event)
{
    if (event.IsShown())
        refit();
    // Skipped so that other handlers still get the event.
    event.Skip();
}

// The sizer lays out the controls above the details (the event goes on to it); the details keep
// their own height below them, inside the window or beyond its lower edge.
void FoldingDetails::onSize(wxSizeEvent& event)
{
    const int top = dialog_->GetSizer()->CalcMin().GetHeight();
    details_->SetSize(kBorder, top + kBorder, dialog_->GetClientSize().GetWidth() - 2 * kBorder,
                      details_->GetEffectiveMinSize().GetHeight());
    event.Skip();
}
