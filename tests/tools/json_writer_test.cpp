#include <gtest/gtest.h>

#include "vqn4/json_writer.h"

// The --json documents: nesting, commas and the escaping of whatever files and routers said.

namespace
{

TEST(JsonWriter, NestsAndSeparatesMembers)
{
    JsonWriter json;
    json.beginObject().member("file", "a.mtb").member("same", false).member("count", 2);
    json.key("none").null();
    json.key("items").beginArray();
    json.beginObject().member("key", "Name0").endObject();
    json.value(-7);
    json.endArray();
    json.key("empty").beginArray().endArray();
    json.key("object").beginObject().endObject();
    json.endObject();
    EXPECT_EQ(json.text(), "{\n"
                           "  \"file\": \"a.mtb\",\n"
                           "  \"same\": false,\n"
                           "  \"count\": 2,\n"
                           "  \"none\": null,\n"
                           "  \"items\": [\n"
                           "    {\n"
                           "      \"key\": \"Name0\"\n"
                           "    },\n"
                           "    -7\n"
                           "  ],\n"
                           "  \"empty\": [],\n"
                           "  \"object\": {}\n"
                           "}\n");
}

TEST(JsonWriter, EscapesQuotesBackslashesAndControlCharacters)
{
    const struct {
        wxString text;
        std::string literal;
    } cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\vqn4.cfg", "\"C:\\\\vqn4.cfg\""},
        {"a\nb\r\tc", "\"a\\nb\\r\\tc\""},
        {wxString("\x1b[2J\x01", 5) + wxUniChar(0x7F), "\"\\u001b[2J\\u0001\\u007f\""},
        {wxString::FromUTF8("Pr\xc3\xa4sse \xe2\x82\xac"), "\"Pr\xc3\xa4sse \xe2\x82\xac\""},
        {wxString(wxUniChar(0xE9)), "\"\xc3\xa9\""}, // a Latin-1 byte of a file, as UTF-8
        {wxString("nul\0x", 5), "\"nul\\u0000x\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.literal);
        EXPECT_EQ(jsonString(c.text), c.literal);
    }
}

} // namespace
