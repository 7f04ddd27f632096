// File names on POSIX: the bytes the system knows them by.

#include "common/display_text.h"

#include <wx/strconv.h>

void keepFileNameBytes()
{
    static wxMBConvUTF8 byteExact(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    wxConvFileName = &byteExact;
}

std::string fileNameBytes(const wxString& name)
{
    const wxCharBuffer bytes = name.fn_str();
    return bytes.data() ? std::string(bytes.data(), bytes.length()) : std::string();
}

wxString fileNameString(const std::string& bytes)
{
    return wxString(bytes.data(), *wxConvFileName, bytes.size());
}
