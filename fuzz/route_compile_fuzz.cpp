// Opens the input as a configuration file and compiles its routes as the Write command does.
// Checks what every compile must give whatever the routes hold, and that storing the routes back
// into the pool and reading them again changes neither them nor the compile. The files Write
// makes of the same configuration are write_files_fuzz's part.

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/byte_output_stream.h"
#include "configuration_input.h"
#include "routing/route_compiler.h"

namespace {

// Every (source, stream, destination) an entry can have, one bit each: a table may compile to
// thousands of entries, and a set of them would cost an allocation per entry.
constexpr int kStreamCount = kMaxStream + 1;
using EntrySet = std::bitset<kChannelCount * kStreamCount * kChannelCount>;
using PairSet = std::bitset<kChannelCount * kStreamCount>;

int pairBit(const RouteEntry& entry)
{
    return (entry.sourceChannel - 1) * kStreamCount + entry.stream;
}

// The properties of one compile; returns its entries.
EntrySet checkCompile(const RouteCompiler& compiler, bool valid, const std::string& routeMap)
{
    const auto& routes = compiler.getRoutes();
    const auto& entries = compiler.getEntries();
    const int channelCount = poolInt(compiler.getPool(), ConfigKey::ChannelCount);

    FUZZ_CHECK(valid == (compiler.getErrorCount() == 0));
    FUZZ_CHECK(!valid || !entries.empty());
    // At most one message per route, and "No valid routes available" (or "No routes specified").
    FUZZ_CHECK(compiler.getErrorCount() <= static_cast<int>(routes.size()) + 1);

    EntrySet distinct;
    PairSet pairs;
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
        const int bit = pairBit(entry) * kChannelCount + entry.destinationChannel - 1;
        FUZZ_CHECK(!distinct.test(bit));
        distinct.set(bit);
        pairs.set(pairBit(entry));
    }

    if (!valid) {
        FUZZ_CHECK(routeMap.empty());
        return distinct;
    }
    // One line "s t d d " per (source, stream) pair, destinations ascending.
    const auto lines = static_cast<std::size_t>(std::count(routeMap.begin(), routeMap.end(), '\n'));
    FUZZ_CHECK(lines == pairs.count());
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ConfigurationPool& pool = fuzz::openedConfiguration(data, size);

    RouteCompiler compiler(pool);
    compiler.readRoutesFromPool();
    const int routeCount = poolInt(pool, ConfigKey::RouteCount);
    FUZZ_CHECK(static_cast<int>(compiler.getRoutes().size()) <= std::max(0, routeCount));
    ByteOutputStream routeMap;
    const bool valid = compiler.compile(&routeMap);
    const EntrySet entries = checkCompile(compiler, valid, routeMap.bytes());

    // Stored back into the pool and read again, the routes and their compile stay the same.
    const std::vector<RouteRecord> routes = compiler.getRoutes();
    const wxArrayString errors = compiler.getErrors();
    FUZZ_CHECK(compiler.writeRoutesToPool());
    RouteCompiler reread(pool);
    reread.readRoutesFromPool();
    FUZZ_CHECK(sameRoutes(reread.getRoutes(), routes));
    ByteOutputStream again;
    FUZZ_CHECK(reread.compile(&again) == valid);
    FUZZ_CHECK(reread.getErrors() == errors);
    FUZZ_CHECK(checkCompile(reread, valid, again.bytes()) == entries);
    fuzz::releaseMessages(pool);
    return 0;
}
