/*
 * Joins the header's version numbers and the product name into the texts that users see.
 */
#include "common/product.h"

const char* const kProductName = "VQN4 Stream Router Configuration Programmer";

wxString productVersion()
{
    return wxString::Format("%d.%d.%d", kVersionMajor, kVersionMinor, kVersionRelease);
}

wxString versionLine(const wxString& program)
{
    return program + " (" + kProductName + ") " + productVersion();
}
