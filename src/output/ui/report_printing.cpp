#include "output/ui/report_printing.h"

#include "output/report_html.h"

ReportPrinting::ReportPrinting(wxWindow* parent)
    : wxHtmlEasyPrinting("VQN4 Stream Router Configuration", parent)
{
}

void ReportPrinting::setPageTexts(const wxString& serial)
{
    header_ = reportPageHeader(serial);
    footer_ = kReportPageFooter;
    SetHeader(header_, wxPAGE_ALL);
    SetFooter(footer_, wxPAGE_ALL);
}
