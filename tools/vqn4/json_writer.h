#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

// Writes one JSON document (RFC 8259), indented by two blanks a level, for the --json outputs.
// Texts are written as UTF-8 with '"', '\' and every control character escaped, so whatever a
// file or a router said, the document stays valid. Commas and nesting are kept track of; keys
// are given before each value inside an object.
class JsonWriter
{
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(const char* name);

    JsonWriter& value(const wxString& text);
    JsonWriter& value(const char* text) { return value(wxString::FromUTF8(text)); }
    JsonWriter& value(long long number);
    JsonWriter& value(int number) { return value(static_cast<long long>(number)); }
    // A number with a fixed count of decimals (seconds: 3).
    JsonWriter& value(double number, int decimals = 3);
    JsonWriter& value(bool flag);
    JsonWriter& null();

    // A key and its value in one step.
    template <class T> JsonWriter& member(const char* name, const T& item)
    {
        key(name);
        return value(item);
    }

    // The document so far, with a final line end once it is complete.
    std::string text() const;

private:
    void beforeValue();
    void open(char bracket);
    void close(char bracket);
    void newLine();

    std::string text_;
    std::vector<bool> empty_; // per open level: no member written yet
    bool afterKey_ = false;
};

// A text as a JSON string literal, quotes included.
std::string jsonString(const wxString& text);
