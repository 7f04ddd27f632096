// File names on Windows: UTF-16 in the system and the toolkit, UTF-8 (of any UTF-16, see
// utf8FromUtf16) on their way through the programs.

#include "common/display_text.h"

#include <wx/strconv.h>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows keeps names in 16-bit units");

void keepFileNameBytes()
{
    wxConvFileName = &wxConvUTF8;
}

std::string fileNameBytes(const wxString& name)
{
    const std::wstring wide = name.ToStdWstring();
    return utf8FromUtf16(std::u16string(wide.begin(), wide.end()));
}

wxString fileNameString(const std::string& bytes)
{
    const std::u16string units = utf16FromUtf8(bytes);
    return wxString(std::wstring(units.begin(), units.end()));
}
