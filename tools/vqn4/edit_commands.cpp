// The subcommands that edit a configuration file from a script: set and get items, list, add and
// delete routes. Each opens the file as Open does and saves it as Save does, in one step, with the
// checksum stamped again; a refused change saves nothing. A file "-" is read from standard input
// and the edited configuration goes to standard output.

#include "vqn4/commands.h"
#include "common/display_text.h"
#include "common/line_reader.h"
#include "config/config_edit.h"
#include "config/config_file.h"
#include "config/config_schema.h"
#include "output/write_files.h"
#include "routing/route_compiler.h"
#include "routing/route_table_edit.h"

namespace
{

// A command-line word as configuration text: UTF-8 when it is, else its bytes one by one (the
// files' single-byte text).
wxString argumentText(const std::string& bytes)
{
    const wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    return text.empty() && !bytes.empty() ? bytesToText(bytes.data(), bytes.size()) : text;
}

bool routesCompile(ConfigurationPool& pool, wxArrayString* messages = nullptr)
{
    RouteCompiler compiler(pool);
    compiler.readRoutesFromPool();
    const bool valid = compiler.compile(nullptr);
    if (messages)
        *messages = compiler.getErrors();
    return valid;
}

// Saves an edited configuration where it came from. A table that does not compile is kept (the
// file is being filled in) and noted, as new notes its missing routes.
int saveEdited(Invocation& run, ConfigurationPool& pool)
{
    if (poolInt(pool, ConfigKey::RouteCount) == 0)
        run.console.note("Routes: none yet; Save and Write need at least one.");
    else if (!routesCompile(pool))
        run.console.note("Routes: the table does not compile; Save and Write refuse it until it does "
                         "('vqn4 check' tells why).");
    return saveConfigurationTo(run, pool, run.word(0)) ? ExitStatus::success : ExitStatus::failure;
}

wxString settingRefusalText(const ItemSetting& setting)
{
    switch (setting.refusal) {
    case ItemSettingRefusal::invalidValue:
        return captioned(kInvalidEntryCaption, setting.message);
    case ItemSettingRefusal::routeItem:
        return "vqn4: " + setting.message + " Use 'vqn4 route add' and 'vqn4 route delete'.";
    default:
        return "vqn4: " + setting.message;
    }
}

// A route's fields for a line of text: control characters (tabs and line ends too) escaped, so
// that each route stays one line of tab-separated fields.
wxString field(const wxString& text)
{
    return escapeControls(text, false);
}

// What the listing says of an item: its description as messages name it and, for a channel's
// item, the channel as the window numbers it (descriptions count from 0, the window's rows from 1).
wxString listedDescription(const ConfigurationItem& item)
{
    const int channel = channelOfKey(item.getKey());
    return channel < 0 ? item.getDescription()
                       : wxString::Format("%s (window channel %d)", item.getDescription(), channel + 1);
}

// One line an item of the file, in file order: the key, its description and its value as the
// file stores it, each a field that no tab or line end of a value can split.
wxString itemListing(ConfigurationPool& pool)
{
    updateActiveItems(pool);
    wxString text;
    for (const ConfigurationItem* item : pool.getItems()) {
        if (item->isActive())
            text += item->getKey() + "\t" + field(listedDescription(*item)) + "\t" + field(storedItemValue(*item)) + "\n";
    }
    return text;
}

} // namespace

// Every setting is checked and made in order on the configuration as opened; the file is saved
// only when all are taken, and not when they would break a route table that compiled before.
int runSet(Invocation& run)
{
    std::vector<std::pair<wxString, wxString>> settings;
    for (size_t i = 1; i < run.arguments.words.size(); ++i) {
        const std::string& word = run.word(i);
        const size_t equals = word.find('=');
        if (equals == std::string::npos || equals == 0)
            return run.usageError("'" + argumentText(word) + "' is not KEY=VALUE");
        settings.emplace_back(argumentText(word.substr(0, equals)), argumentText(word.substr(equals + 1)));
    }
    ConfigurationPool pool;
    if (!openConfiguration(run, run.word(0), pool))
        return ExitStatus::failure;

    const bool routesValidBefore = routesCompile(pool);
    bool refused = false;
    wxArrayString ruleChanges;
    for (const auto& [key, value] : settings) {
        const ItemSetting setting = setItemFromText(pool, key, value);
        if (!setting.ok()) {
            run.console.error(settingRefusalText(setting));
            refused = true;
        }
        for (const ImpliedChange& change : setting.changes)
            ruleChanges.Add(describeChange(pool, change));
    }
    wxArrayString routeErrors;
    if (!refused && routesValidBefore && !routesCompile(pool, &routeErrors)) {
        run.console.error(captioned(kRouteTableInvalidCaption, kRouteTableInvalidText));
        printErrors(run.console, routeErrors);
        refused = true;
    }
    if (refused) {
        run.console.error("Nothing was saved.");
        return ExitStatus::failure;
    }
    for (const wxString& change : ruleChanges)
        run.console.note(change);
    return saveEdited(run, pool);
}

// Without keys, every item the file holds: key, description and value, separated by tabs.
int runGet(Invocation& run)
{
    ConfigurationPool pool;
    if (!openConfiguration(run, run.word(0), pool))
        return ExitStatus::failure;
    if (run.arguments.words.size() == 1)
        return run.console.result(itemListing(pool)) ? ExitStatus::success : ExitStatus::failure;
    wxString values;
    bool allFound = true;
    for (size_t i = 1; i < run.arguments.words.size(); ++i) {
        const wxString key = argumentText(run.word(i));
        const ConfigurationItem* item = pool.findItem(key);
        if (item) {
            values += storedItemValue(*item) + "\n";
        } else {
            run.failure(wxString::Format("Unknown configuration key '%s'.", key));
            allFound = false;
        }
    }
    // A script reads the values line by line: all of them or none.
    if (!allFound)
        return ExitStatus::failure;
    return run.console.result(values) ? ExitStatus::success : ExitStatus::failure;
}

int runRouteList(Invocation& run)
{
    ConfigurationPool pool;
    if (!openConfiguration(run, run.word(0), pool))
        return ExitStatus::failure;
    RouteCompiler compiler(pool);
    compiler.readRoutesFromPool();
    wxString text;
    int position = 0;
    for (const RouteRecord& route : compiler.getRoutes()) {
        const RouteGridRow cells = routeGridRow(route);
        text += RouteCompiler::routeLabel(position++) + "\t" + (route.enabled ? "enabled" : "disabled") +
                "\t" + field(cells.sourceChannel) + "\t" + field(cells.sourceStreams) + "\t" +
                field(cells.destinationChannels) + "\t" + field(cells.notes) + "\n";
    }
    return run.console.result(text) ? ExitStatus::success : ExitStatus::failure;
}

int runRouteAdd(Invocation& run)
{
    ConfigurationPool pool;
    if (!openConfiguration(run, run.word(0), pool))
        return ExitStatus::failure;
    const RouteGridRow row{run.has("disabled") ? "0" : "1", argumentText(run.word(1)),
                           argumentText(run.word(2)), argumentText(run.word(3)),
                           argumentText(run.arguments.value("notes"))};
    const RouteTableEdit edit = addRoute(pool, row);
    if (!edit.done) {
        run.console.error(captioned(edit.caption, edit.message));
        printErrors(run.console, edit.messages);
        run.console.error("Nothing was saved.");
        return ExitStatus::failure;
    }
    run.console.note("Added route " + edit.label + ".");
    return saveEdited(run, pool);
}

int runRouteDelete(Invocation& run)
{
    ConfigurationPool pool;
    if (!openConfiguration(run, run.word(0), pool))
        return ExitStatus::failure;
    const RouteTableEdit edit = deleteRoute(pool, argumentText(run.word(1)));
    if (!edit.done) {
        run.console.error(captioned(edit.caption, edit.message));
        run.console.error("Nothing was saved.");
        return ExitStatus::failure;
    }
    run.console.note("Deleted route " + edit.label + "; the routes after it moved up one label.");
    return saveEdited(run, pool);
}
