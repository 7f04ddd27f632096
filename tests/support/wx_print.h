#pragma once

#include <ostream>

#include <wx/string.h>

// Lets GoogleTest print toolkit strings readably in failure messages.
inline void PrintTo(const wxString& text, std::ostream* out)
{
    *out << '"' << text.utf8_str().data() << '"';
}
