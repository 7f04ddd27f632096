/*
 * Checks the text notation for faults, an optional code and #number, then a colon, a kind and
 * sometimes =value, and the choice of faults for a request. parseFault() fills a Fault or an error
 * text, describeFault() turns a Fault back into one settled spelling, and faultsFor() picks from a
 * list those that match a request.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/sim_faults.h"

namespace {

TEST(SimFaults, Parsing)
{
    // The first and last columns differ where several spellings mean one fault: "p#3:io-error"
    // comes back as "P#3:flags=1", as lower case is accepted and io-error is a name for flags 1. A
    // code or number of 0 means that none was given.
    const struct {
        const char* written;
        char code;
        int number;
        FaultKind kind;
        // For wrong-code this is a character, or 0 if none was given; flags may also be written in
        // hexadecimal.
        int value;
        const char* text;
        const char* described;
    } cases[] = {
        {"V:no-answer", 'V', 0, FaultKind::noAnswer, 0, "", "V:no-answer"},
        {"p#3:io-error", 'P', 3, FaultKind::flags, 1, "", "P#3:flags=1"},
        {"#7:delay=5000", 0, 7, FaultKind::delay, 5000, "", "#7:delay=5000"},
        {":corrupt", 0, 0, FaultKind::corrupt, 0, "", ":corrupt"},
        {"S:wrong-seq", 'S', 0, FaultKind::wrongSequence, 0, "", "S:wrong-seq"},
        {"V:wrong-code", 'V', 0, FaultKind::wrongCode, 0, "", "V:wrong-code"},
        {"V:wrong-code=i", 'V', 0, FaultKind::wrongCode, 'i', "", "V:wrong-code=i"},
        {"V:stale-first", 'V', 0, FaultKind::staleFirst, 0, "", "V:stale-first"},
        {"I:empty", 'I', 0, FaultKind::empty, 0, "", "I:empty"},
        {"I:short=3", 'I', 0, FaultKind::cutShort, 3, "", "I:short=3"},
        {"I:missing", 'I', 0, FaultKind::flags, 1, "", "I:flags=1"},
        {"I:invalid", 'I', 0, FaultKind::flags, 2, "", "I:flags=2"},
        {"G#2:read-error", 'G', 2, FaultKind::flags, 2, "", "G#2:flags=2"},
        {"M:flags=0x03", 'M', 0, FaultKind::flags, 3, "", "M:flags=3"},
        {"I:bad-crc", 'I', 0, FaultKind::badCrc, 0, "", "I:bad-crc"},
        {"S:text=A1;six;2", 'S', 0, FaultKind::text, 0, "A1;six;2", "S:text=A1;six;2"},
        {"S:text=", 'S', 0, FaultKind::text, 0, "", "S:text="},
        {"G:endless", 'G', 0, FaultKind::endless, 0, "", "G:endless"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.written);
        Fault fault;
        std::string error;
        ASSERT_TRUE(parseFault(row.written, &fault, &error)) << error;
        EXPECT_EQ(fault.code, row.code);
        EXPECT_EQ(fault.number, row.number);
        EXPECT_EQ(fault.kind, row.kind);
        EXPECT_EQ(fault.value, row.value);
        EXPECT_EQ(fault.text, row.text);
        EXPECT_EQ(describeFault(fault), row.described);
    }
}

TEST(SimFaults, MistakesAreRefusedWithAReason)
{
    // Numbers start at 1, so #0 is refused. A delay needs a value and corrupt takes none;
    // wrong-code takes one character, and text needs its equals sign even though the text may be
    // empty.
    for (const char* written :
         {"V", "V:", "V:nonsense", "V:delay", "V:delay=x", "V:delay=-5", "V#0:corrupt", "V#x:corrupt",
          "VV:corrupt", "V:corrupt=1", "V:wrong-code=ab", "S:text", "1:empty"}) {
        SCOPED_TRACE(written);
        Fault fault;
        std::string error;
        EXPECT_FALSE(parseFault(written, &fault, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(SimFaults, WhichRequestsAFaultNames)
{
    // Does not look at the parser's result, so it is for well-formed text only.
    auto parsed = [](const char* written) {
        Fault fault;
        std::string error;
        parseFault(written, &fault, &error);
        return fault;
    };
    const std::vector<Fault> faults = {parsed("V:delay=1"), parsed("P#2:io-error"), parsed("#5:no-answer"),
                                       parsed(":corrupt")};
    // (code, number overall, number of its code) -> how many faults apply
    EXPECT_EQ(faultsFor(faults, 'V', 1, 1).size(), 2u); // V:delay, :corrupt
    // P#2 counts requests with code P: this is the third request overall but the first P, so it
    // does not apply.
    EXPECT_EQ(faultsFor(faults, 'P', 3, 1).size(), 1u); // only :corrupt
    EXPECT_EQ(faultsFor(faults, 'P', 4, 2).size(), 2u); // P#2, :corrupt
    // #5 has no code, so it counts requests of every code.
    EXPECT_EQ(faultsFor(faults, 'P', 5, 3).size(), 2u); // #5, :corrupt
    // Matches keep the order of the list, so #5 comes before :corrupt.
    EXPECT_EQ(faultsFor(faults, 'S', 5, 1)[0].kind, FaultKind::noAnswer);
}

} // namespace
