// The Print and Print Setup commands of the main window.

#include "app/main_frame.h"
#include "common/app_globals.h"
#include "output/report_html.h"
#include "output/ui/report_printing.h"

void MainFrame::onPrint(wxCommandEvent&)
{
    if (!Validate() || !TransferDataFromWindow())
        return; // the validator has told the user what is wrong

    printing_->setPageTexts(poolText(pool_, ConfigKey::Serial));
    wxString report;
    configurationToHtml(pool_, report);
    printing_->fitToPage(report);
    // Problems (no printer, a cancelled dialog) are reported by the printing facility itself.
    if (engineeringMode)
        printing_->PreviewText(report, wxEmptyString);
    else
        printing_->PrintText(report, wxEmptyString);
}

void MainFrame::onPrintSetup(wxCommandEvent&)
{
    printing_->PageSetup();
}
