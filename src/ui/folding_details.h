#pragma once

class wxShowEvent;
class wxSizeEvent;
class wxWindow;

// The details of a dialog (a log, a list of errors) that fold away below its visible area and
// unfold when asked. The details control is kept out of the dialog's sizer, just below what the
// sizer lays out: folded, the dialog is the control's height and 10 pixels shorter than its
// contents and the control lies beyond its lower edge; it is never squeezed. Sizes are client
// sizes, so a window manager's frame takes nothing from them, and they are taken again when the
// dialog is shown, since under GTK a control's best size is only right then.
class FoldingDetails
{
public:
    FoldingDetails() = default;
    // Lives as long as its dialog's own part; leaves no handler behind for the dialog's
    // destruction, which hides the window.
    ~FoldingDetails();
    FoldingDetails(const FoldingDetails&) = delete;
    FoldingDetails& operator=(const FoldingDetails&) = delete;

    // Call once the dialog's other controls are in its sizer; the details start folded.
    void attach(wxWindow* dialog, wxWindow* details);

    // Grows the dialog by delta() when unfolding, shrinks it by as much when folding; the width
    // does not change.
    void show(bool shown);
    void toggle() { show(!shown_); }
    bool isShown() const { return shown_; }
    int delta() const { return delta_; }

    // After the details' minimum size changed: the dialog takes the width they need.
    void refit();

private:
    void onShow(wxShowEvent& event);
    void onSize(wxSizeEvent& event);

    static constexpr int kBorder = 5;

    wxWindow* dialog_ = nullptr;
    wxWindow* details_ = nullptr;
    bool shown_ = false;
    int delta_ = 0;
};
