#pragma once

#include <cstddef>
#include <cwchar>
#include <initializer_list>

#include <wx/string.h>

// Messages about configuration values, joined from their parts in one string sized once. A file
// of bad lines has a message for each line, so the toolkit's formatting (a buffer of a thousand
// characters each time) and a string regrown part by part cost more than reading the file.
class MessagePart {
public:
    MessagePart(const wchar_t* text) : text_(text), length_(std::wcslen(text)) {}
    MessagePart(const wxString& text) : text_(text.wc_str()), length_(text.length()) {}
    // A number in decimal, as "%d" writes it.
    MessagePart(int number);

    const wchar_t* data() const { return text_ ? text_ : digits_; }
    std::size_t length() const { return length_; }

private:
    const wchar_t* text_ = nullptr;
    std::size_t length_ = 0;
    wchar_t digits_[12] = {};
};

wxString joinMessage(std::initializer_list<MessagePart> parts);
