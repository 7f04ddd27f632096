#pragma once

#include "device/ui/procedure_dialog.h"

class wxStaticText;

// Control identifiers of the progress layout shared by the read and write dialogs.
constexpr int ID_PROGRESS_HEADING = 10012;
constexpr int ID_PROGRESS_GAUGE = 10013;
constexpr int ID_PROGRESS_EXIT = 10014;
constexpr int ID_PROGRESS_RETRY = 10015;
constexpr int ID_PROGRESS_DETAILS = 10016;
constexpr int ID_PROGRESS_LOG = 10017;

// The read and write dialogs' common window: a heading, a gauge, "E&xit", "&Retry" and
// "Show &Details", and a log that unfolds below.
class ProgressDialog : public ProcedureDialog<ProcedureView> {
public:
    ProgressDialog(wxWindow* parent, const wxString& title, const wxString& heading, long style);

protected:
    wxStaticText* heading_ = nullptr;
};
