// Opens the input as a configuration file and makes from it the files the Write command sends
// (router configuration with the compiled route map, driver script, meta-configuration) and the
// printed report. Checks what every compile must give whatever the routes hold, that Write
// refuses exactly the tables that do not compile, and that storing the routes back into the
// pool and reading them again changes neither them nor the compile.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <wx/datetime.h>
#include <wx/mstream.h>

#include "config/config_file.h"
#include "config/config_schema.h"
#include "fuzz_support.h"
#include "output/report_html.h"
#include "output/write_files.h"
#include "routing/route_compiler.h"

namespace {

using EntryKey = std::tuple<int, int, int>;

// The properties of one compile; returns its entries as (source, stream, destination).
std::set<EntryKey> checkCompile(const RouteCompiler& compiler, bool valid, const std::string& routeMap)
{
    const auto& routes = compiler.getRoutes();
    const auto& entries = compiler.getEntries();
    const int channelCount = poolInt(compiler.getPool(), ConfigKey::ChannelCount);

    FUZZ_CHECK(valid == (compiler.getErrorCount() == 0));
    FUZZ_CHECK(!valid || !entries.empty());
    // At most one message per route, and "No valid routes available" (or "No routes specified").
    FUZZ_CHECK(compiler.getErrorCount() <= static_cast<int>(routes.size()) + 1);

    std::set<EntryKey> distinct;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RouteEntry& entry = entries[i];
        FUZZ_CHECK(entry.routeIndex >= 0 && entry.routeIndex < static_cast<int>(routes.size()));
        const RouteRecord& route = routes[entry.routeIndex];
        FUZZ_CHECK(route.enabled && route.sourceChannel == entry.sourceChannel);
        FUZZ_CHECK(entry.sourceChannel >= 1 && entry.sourceChannel <= kChannelCount);
        FUZZ_CHECK(entry.stream >= 0 && entry.stream <= kMaxStream);
        FUZZ_CHECK(entry.destinationChannel >= 1 && entry.destinationChannel <= channelCount);
        FUZZ_CHECK(compiler.findEntry(entry.sourceChannel, entry.stream, entry.destinationChannel) ==
                   static_cast<int>(i));
        distinct.insert({entry.sourceChannel, entry.stream, entry.destinationChannel});
    }
    FUZZ_CHECK(distinct.size() == entries.size());

    if (!valid) {
        FUZZ_CHECK(routeMap.empty());
        return distinct;
    }
    // One line "s t d d " per (source, stream) pair, destinations ascending.
    std::set<std::pair<int, int>> pairs;
    for (const EntryKey& entry : distinct)
        pairs.insert({std::get<0>(entry), std::get<1>(entry)});
    std::size_t lines = 0;
    for (char c : routeMap)
        lines += c == '\n';
    FUZZ_CHECK(lines == pairs.size());
    return distinct;
}

bool sameRoutes(const std::vector<RouteRecord>& a, const std::vector<RouteRecord>& b)
{
    if (a.size() != b.size())
        return false;
    // The notes are left out: their stored form cannot tell a ";" from the text of its marker.
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].enabled != b[i].enabled || a[i].sourceChannel != b[i].sourceChannel ||
            a[i].sourceStreams != b[i].sourceStreams || a[i].destinationChannels != b[i].destinationChannels)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ConfigurationPool pool;
    if (pool.getItemCount() == 0)
        buildConfigurationPool(pool);
    wxMemoryInputStream input(data, size);
    loadConfigurationFile(pool, input);
    updateActiveItems(pool); // as the window's refresh after Open does

    // The Write command's files; a fixed date keeps runs of one input alike.
    const wxDateTime generated(1, wxDateTime::Jan, 2024, 12, 0, 0);
    wxMemoryOutputStream routerConfig;
    wxMemoryOutputStream driverScript;
    wxMemoryOutputStream metaConfig;
    wxArrayString routeErrors;
    const bool written =
        writeConfigurationFiles(pool, routerConfig, driverScript, metaConfig, &routeErrors, generated);

    RouteCompiler compiler(pool);
    compiler.readRoutesFromPool();
    const int routeCount = poolInt(pool, ConfigKey::RouteCount);
    FUZZ_CHECK(static_cast<int>(compiler.getRoutes().size()) <= std::max(0, routeCount));
    wxMemoryOutputStream routeMap;
    const bool valid = compiler.compile(&routeMap);
    const std::set<EntryKey> entries = checkCompile(compiler, valid, fuzz::bytesOf(routeMap));
    FUZZ_CHECK(written == valid);
    if (written) {
        const std::string config = fuzz::bytesOf(routerConfig);
        const std::string map = fuzz::bytesOf(routeMap);
        FUZZ_CHECK(config.size() > map.size() && config.substr(config.size() - map.size()) == map);
        FUZZ_CHECK(driverScript.GetLength() > 0 && metaConfig.GetLength() > 0);
    } else {
        FUZZ_CHECK(routeErrors == compiler.getErrors());
    }
    wxString report;
    configurationToHtml(pool, report);
    FUZZ_CHECK(!report.empty());

    // Stored back into the pool and read again, the routes and their compile stay the same.
    const std::vector<RouteRecord> routes = compiler.getRoutes();
    const wxArrayString errors = compiler.getErrors();
    FUZZ_CHECK(compiler.writeRoutesToPool());
    RouteCompiler reread(pool);
    reread.readRoutesFromPool();
    FUZZ_CHECK(sameRoutes(reread.getRoutes(), routes));
    wxMemoryOutputStream again;
    FUZZ_CHECK(reread.compile(&again) == valid);
    FUZZ_CHECK(reread.getErrors() == errors);
    FUZZ_CHECK(checkCompile(reread, valid, fuzz::bytesOf(again)) == entries);
    return 0;
}
