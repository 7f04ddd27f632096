#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include "config/config_schema.h"

// The bytes written to a memory stream.
inline std::string writtenBytes(wxMemoryOutputStream& stream)
{
    std::string bytes(stream.GetLength(), '\0');
    stream.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// Splits a device file into its lines; a line not ended by CR LF, or holding a lone CR or LF,
// fails the test.
inline std::vector<std::string> crLfLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "last line has no CR LF: '" << bytes.substr(start) << "'";
            break;
        }
        const std::string line = bytes.substr(start, end - start);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "lone CR or LF in '" << line << "'";
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

// A configuration pool with every item at its default: six enabled SLIP "User" channels.
class DefaultPoolTest : public testing::Test {
protected:
    DefaultPoolTest()
    {
        buildConfigurationPool(pool);
        resetToDefaults(pool, false);
    }

    void setChannel(const wxString& stem, int slot, const wxString& text)
    {
        ASSERT_EQ(pool.findItem(channelKey(stem, slot))->parseValue(text, true), ConfigPoolStatus::noError)
            << channelKey(stem, slot) << "=" << text;
    }

    ConfigurationPool pool;
};
