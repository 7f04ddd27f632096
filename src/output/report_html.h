#pragma once

#include <wx/string.h>

class ConfigurationPool;
class RouteCompiler;

// The printed configuration report, built as HTML text: device information, the table of
// enabled channels and the route table. Texts taken from the configuration are escaped, so
// that what the user typed ("<", "&") prints as typed instead of turning into markup, and their
// words longer than 20 characters get line breaks, so that every table fits the page.

// Appends the whole report for the configuration in the pool.
void configurationToHtml(ConfigurationPool& pool, wxString& text);

// Appends the route table section for the compiler's routes, disabled ones included.
void routeTableToHtml(const RouteCompiler& compiler, wxString& text);

// The header of every printed page: "Stream Router Configuration", with " - Serial# " and the
// serial number when there is one.
wxString reportPageHeader(const wxString& serial);

// The footer of every printed page; the printing facility fills in the page numbers.
extern const wxString kReportPageFooter;
