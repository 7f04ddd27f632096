#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/config_edit.h"
#include "support/editing_rule_cases.h"
#include "support/temp_dir.h"
#include "tools/program_run.h"

// The editing rules through `vqn4 set`, as a script meets them: what a rule changed is told,
// an edit the window would not take is refused with the reason its greyed control stands for, and
// a refused command saves nothing. The window's test runs the same table through its controls.

namespace {

std::string lines(const std::vector<std::string>& texts)
{
    std::string joined;
    for (const std::string& text : texts)
        joined += text + "\n";
    return joined;
}

class Vqn4SetRulesTest : public testing::TestWithParam<EditingRuleCase> {
protected:
    ProgramRun set(const std::string& file, const std::vector<std::string>& settings)
    {
        std::vector<std::string> arguments = {"set", file};
        arguments.insert(arguments.end(), settings.begin(), settings.end());
        return runProgram(VQN4_PROGRAM, arguments);
    }

    ScopedTempHome home;
    TempDir work;
};

TEST_P(Vqn4SetRulesTest, EditsTakeTheWindowsRules)
{
    const EditingRuleCase& rules = GetParam();
    const std::string start = editingRuleStartFile(rules);
    const std::string file = work.file("edited.mtb");
    writeFileBytes(file, start);

    if (!rules.edits.empty()) {
        const ProgramRun edited = set(file, rules.edits);
        EXPECT_EQ(edited.status, 0) << edited.err;
        EXPECT_EQ(edited.err, lines(rules.changes)) << "each change a rule made, in order, and nothing else";
    }
    std::vector<std::string> keys = {"get", file};
    std::string values;
    for (const std::string& setting : rules.expected) {
        keys.push_back(splitSetting(setting).first);
        values += splitSetting(setting).second + "\n";
    }
    const ProgramRun got = runProgram(VQN4_PROGRAM, keys);
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out, values);
    if (rules.refused.empty())
        return;

    const std::string before = readFileBytes(file);
    const ProgramRun refused = set(file, {rules.refused});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "vqn4: " + rules.reason + "\nNothing was saved.\n");
    EXPECT_EQ(readFileBytes(file), before);

    // In one command with the edits that lead to it: the whole command is refused, and what the
    // rules would have changed is not told, since nothing of it is saved.
    writeFileBytes(file, start);
    std::vector<std::string> all = rules.edits;
    all.push_back(rules.refused);
    const ProgramRun together = set(file, all);
    EXPECT_EQ(together.status, 1);
    EXPECT_EQ(together.err, "vqn4: " + rules.reason + "\nNothing was saved.\n");
    EXPECT_EQ(readFileBytes(file), start);
}

INSTANTIATE_TEST_SUITE_P(EditingRules, Vqn4SetRulesTest, testing::ValuesIn(editingRuleCases()),
                         editingRuleCaseName);

// Without keys, get lists what nobody should have to guess: which key is which item.
TEST(Vqn4Get, WithoutKeysListsEveryItemOfTheFileWithItsDescription)
{
    ScopedTempHome home;
    TempDir work;
    ConfigurationPool pool;
    buildConfigurationPool(pool);
    resetToDefaults(pool, false);
    setPoolText(pool, ConfigKey::Description, "line 4\tcabinet 2\nsecond line");
    setPoolText(pool, channelKey(ConfigKey::BaudRate, 2), "19200");
    setPoolInt(pool, ConfigKey::ChannelCount, 4);
    setPoolInt(pool, ConfigKey::RouteCount, 1);
    setPoolText(pool, routeKey(0), "1;1;0;2;");
    const std::string file = work.file("listed.mtb");
    writeFileBytes(file, savedConfigurationBytes(pool));

    const ProgramRun listed = runProgram(VQN4_PROGRAM, {"get", file});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.err, "");
    std::vector<std::string> rows;
    for (size_t start = 0, end; (end = listed.out.find('\n', start)) != std::string::npos; start = end + 1)
        rows.push_back(listed.out.substr(start, end - start));

    // Every item the file holds, in its order, and only those: channels 4 and 5 are out of use.
    std::vector<std::string> fileKeys;
    const std::string bytes = readFileBytes(file);
    for (size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = bytes.substr(start, end - start);
        if (line.rfind(';', 0) != 0)
            fileKeys.push_back(line.substr(0, line.find('=')));
    }
    ASSERT_EQ(rows.size(), fileKeys.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].substr(0, rows[i].find('\t')), fileKeys[i]);
    EXPECT_EQ(rows.size(), 6u + 1u + 4u * 16u + 1u);

    const auto has = [&](const std::string& row) {
        return std::find(rows.begin(), rows.end(), row) != rows.end();
    };
    EXPECT_TRUE(has("BaudRate2\tchannel 2 baud rate (window channel 3)\t19200"));
    EXPECT_TRUE(has("Protocol1\tchannel 1 protocol (window channel 2)\tSLIP"))
        << "the window's channel said, so that nobody has to guess which row a key is";
    EXPECT_TRUE(has("EOMChar0\tchannel 0 EOM character (window channel 1)\t"));
    EXPECT_TRUE(has("Route0\troute A\t1;1;0;2;"));
    EXPECT_TRUE(has("Description\tconfiguration description\tline 4\\x09cabinet 2^_@@_^second line"))
        << "a value's tab escaped, so that each row keeps three fields";
}

} // namespace
