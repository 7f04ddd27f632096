/*
 * Checks firstDifference, which takes the generated text and the text a router holds and gives
 * either nothing or the first differing line, with both versions of it and a flag for a side that
 * ran out. The plain tests feed it hand-built strings. The fixture test runs both real generators
 * into memory streams at two moments and compares their bytes.
 */
#include <string>

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include "output/device_text.h"
#include "output/driver_script.h"
#include "output/output_text.h"
#include "output/router_config.h"

// How a file a router holds is compared with the one generated for it: byte for byte, but the
// generation-date line only up to its date.

namespace {

const std::string kHeader = "; VQN4\r\n; This file was automatically generated on Mon Dec 14 10:25:56 2026\r\n";

TEST(FirstDifference, OnlyTheDateOfTheDateLineMayDiffer)
{
    const std::string body = "[RouteMap]\r\n1 0 2 \r\n";
    const struct {
        const char* name;
        std::string held;
        int line; // 0: the same
        const char* generated;
        const char* shown;
        // Tells a held text with no such line from one whose line is empty; the shown text is ""
        // in both cases.
        bool heldEnded;
    } cases[] = {
        {"the same", kHeader + body, 0, "", "", false},
        {"another date",
         "; VQN4\r\n; This file was automatically generated on Thu Jan  1 00:00:00 1970\r\n" + body, 0, "", "", false},
        {"another comment mark on the date line",
         "; VQN4\r\n:: This file was automatically generated on Mon Dec 14 10:25:56 2026\r\n" + body, 2,
         "; This file was automatically generated on Mon Dec 14 10:25:56 2026",
         ":: This file was automatically generated on Mon Dec 14 10:25:56 2026", false},
        {"one route changed", kHeader + "[RouteMap]\r\n1 0 3 \r\n", 4, "1 0 2 ", "1 0 3 ", false},
        {"line ends without CR", kHeader + "[RouteMap]\n1 0 2 \r\n", 3, "[RouteMap]", "[RouteMap]", false},
        {"cut short", kHeader + "[RouteMap]\r\n", 4, "1 0 2 ", "", true},
        {"empty", "", 1, "; VQN4", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto difference = firstDifference(kHeader + body, c.held);
        ASSERT_EQ(difference.has_value(), c.line != 0);
        // An equal pair gives an empty optional, which must not be dereferenced below.
        if (!difference)
            continue;
        EXPECT_EQ(difference->line, c.line);
        EXPECT_EQ(difference->generated, c.generated);
        EXPECT_EQ(difference->held, c.shown);
        EXPECT_FALSE(difference->generatedEnded);
        EXPECT_EQ(difference->heldEnded, c.heldEnded);
    }
    const auto longer = firstDifference(kHeader, kHeader + body);
    ASSERT_TRUE(longer);
    EXPECT_TRUE(longer->generatedEnded);
    EXPECT_EQ(longer->held, "[RouteMap]");
}

TEST(FirstDifference, AHostileLineIsShownCutAndAs8BitText)
{
    // Each 0xE9 byte must come back as the one character U+00E9, and of the 100000 only 200 are
    // kept before the dots.
    const std::string held = std::string(100000, '\xe9') + "\r\n";
    const auto difference = firstDifference("x\r\n", held);
    ASSERT_TRUE(difference);
    EXPECT_EQ(difference->held, wxString(wxUniChar(0xe9), 200) + "...");
}

using GeneratedFileCompareTest = DefaultPoolTest;

// Files generated at two times are the same file to a router.
TEST_F(GeneratedFileCompareTest, GeneratedFilesOfTwoTimesAreTheSame)
{
    using Generator = bool (*)(const ConfigurationPool&, wxOutputStream&, const wxDateTime&);
    for (const Generator write : {Generator(&writeRouterConfiguration), Generator(&writeDriverScript)}) {
        wxMemoryOutputStream early;
        wxMemoryOutputStream late;
        ASSERT_TRUE(write(pool, early, wxDateTime(1, wxDateTime::Jan, 2001)));
        ASSERT_TRUE(write(pool, late, wxDateTime(14, wxDateTime::Dec, 2026, 10, 25, 56)));
        // Proves that the date reached the output; with equal bytes the next check would pass
        // without testing anything.
        EXPECT_NE(writtenBytes(early), writtenBytes(late));
        EXPECT_FALSE(firstDifference(writtenBytes(early), writtenBytes(late)));
    }
}

} // namespace
