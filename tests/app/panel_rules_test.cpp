#include <string>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "app/frame_fixture.h"
#include "config/config_edit.h"
#include "support/editing_rule_cases.h"
#include "tools/program_run.h"

// The editing rules through the window's controls, with the table that `vqn4 set` runs: the user
// opens the case's file, makes its edits in the panel and saves. The window must show the same
// values and grey the refused field for the same reason, and its file must be, byte for byte,
// the one `vqn4 set` makes of the same file with the same edits.

namespace {

class PanelRulesTest : public MainFrameFixture, public testing::WithParamInterface<EditingRuleCase> {
protected:
    // The panel control of a channel item.
    wxWindow* controlOf(const std::string& key)
    {
        const struct {
            const char* stem;
            int firstId;
        } controls[] = {
            {"Enable", ID_CHANNEL_ENABLE}, {"Name", ID_CHANNEL_NAME},   {"SID", ID_SID},
            {"Protocol", ID_PROTOCOL},     {"StreamType", ID_STREAM_TYPE}, {"CharTimer", ID_CHAR_TIMER},
            {"FrameSize", ID_FRAME_SIZE},  {"EOMChar", ID_EOM_CHAR},
        };
        const int channel = key.back() - '0';
        for (const auto& control : controls) {
            if (key == control.stem + std::to_string(channel))
                return frame->FindWindow(control.firstId + channel);
        }
        ADD_FAILURE() << "no control for " << key;
        return nullptr;
    }

    // The user's edit: a choice selected (no event when it stays as it was, as the toolkit sends
    // none), a box ticked, a field typed into; only into a control the window leaves enabled.
    void edit(const std::string& setting)
    {
        const auto [key, value] = splitSetting(setting);
        wxWindow* control = controlOf(key);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->IsEnabled()) << "the window greys " << key;
        // Not wxDynamicCast: it static-casts before it checks, undefined for the other controls.
        if (auto* choice = dynamic_cast<wxChoice*>(control)) {
            if (choice->GetStringSelection() != value)
                choose(choice, value);
        } else if (auto* box = dynamic_cast<wxCheckBox*>(control)) {
            setChecked(box, value == "1");
        } else if (auto* field = dynamic_cast<wxTextCtrl*>(control)) {
            field->SetValue(value); // sends the text event typing sends
        }
    }
};

TEST_P(PanelRulesTest, EditsInThePanelMakeWhatVqn4SetMakes)
{
    const EditingRuleCase& rules = GetParam();
    const std::string start = home.dir().file("start.mtb");
    writeFileBytes(start, editingRuleStartFile(rules));
    wxTEST_DIALOG(command(ID_FILE_OPEN), wxExpectModal<wxFileDialog>(start));

    for (const std::string& setting : rules.edits)
        edit(setting);
    if (!rules.refused.empty()) {
        const std::string key = splitSetting(rules.refused).first;
        wxWindow* control = controlOf(key);
        ASSERT_NE(control, nullptr);
        EXPECT_FALSE(control->IsEnabled());
        EXPECT_EQ(frame->editPermission(key).message, rules.reason);
    }
    const std::string saved = home.dir().file("saved.mtb");
    saveAs(saved);
    for (const std::string& setting : rules.expected) {
        const auto [key, value] = splitSetting(setting);
        EXPECT_EQ(storedItemValue(*pool().findItem(key)), value) << key;
    }

    const std::string edited = home.dir().file("edited.mtb");
    writeFileBytes(edited, readFileBytes(start));
    if (!rules.edits.empty()) {
        std::vector<std::string> arguments = {"set", edited};
        arguments.insert(arguments.end(), rules.edits.begin(), rules.edits.end());
        const ProgramRun run = runProgram(VQN4_PROGRAM, arguments);
        ASSERT_EQ(run.status, 0) << run.err;
    }
    EXPECT_EQ(readFileBytes(saved), readFileBytes(edited));
}

INSTANTIATE_TEST_SUITE_P(EditingRules, PanelRulesTest, testing::ValuesIn(editingRuleCases()),
                         editingRuleCaseName);

} // namespace
