// Route compiler speed. The largest table (six trunk channels, every source channel sending
// every stream to every channel: 9,216 entries) must compile in time linear in its entries;
// the typical table is a few routes of a mixed configuration. Instruction counts per entry
// come from bench/measure_instructions.sh (callgrind), which is repeatable where times are not.

#include <cstdlib>
#include <cstring>
#include <memory>

#include <benchmark/benchmark.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "config/config_schema.h"
#include "routing/route_compiler.h"

namespace {

RouteRecord route(int source, const char* streams, const char* destinations, bool enabled = true)
{
    RouteRecord record;
    record.enabled = enabled;
    record.sourceChannel = source;
    record.sourceStreams = streams;
    record.destinationChannels = destinations;
    return record;
}

std::unique_ptr<ConfigurationPool> defaultPool()
{
    auto pool = std::make_unique<ConfigurationPool>();
    buildConfigurationPool(*pool);
    resetToDefaults(*pool, false);
    return pool;
}

std::unique_ptr<ConfigurationPool> largestConfiguration()
{
    auto pool = defaultPool();
    std::vector<RouteRecord> routes;
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        setPoolText(*pool, channelKey(ConfigKey::StreamType, channel - 1), ConfigWord::Trunk);
        routes.push_back(route(channel, "0-255", "1-6"));
    }
    RouteCompiler compiler(*pool);
    compiler.setRoutes(routes);
    compiler.writeRoutesToPool();
    return pool;
}

// Two trunk channels exchanging a block of streams and feeding two user channels, four user
// channels sending their one stream to the trunks, one disabled route: 104 entries.
std::unique_ptr<ConfigurationPool> typicalConfiguration()
{
    auto pool = defaultPool();
    setPoolText(*pool, channelKey(ConfigKey::StreamType, 0), ConfigWord::Trunk);
    setPoolText(*pool, channelKey(ConfigKey::StreamType, 1), ConfigWord::Trunk);
    for (int slot = 2; slot < kChannelCount; ++slot)
        setPoolInt(*pool, channelKey(ConfigKey::SID, slot), slot - 1);
    RouteCompiler compiler(*pool);
    compiler.setRoutes({
        route(1, "0-31", "2"),
        route(2, "0-31", "1"),
        route(3, "1", "1,2"),
        route(4, "2", "1-2"),
        route(5, "3", "1,2"),
        route(6, "4", "2,1"),
        route(1, "40-47", "3-6"),
        route(2, "100", "3", false),
    });
    compiler.writeRoutesToPool();
    return pool;
}

// compile alone, on a compiler that has read its routes (the check of the Verify button and of
// Save). With a stream, also the route map (Write).
void compileOnly(benchmark::State& state, std::unique_ptr<ConfigurationPool> (*configuration)(), bool withMap)
{
    const auto pool = configuration();
    RouteCompiler compiler(*pool);
    compiler.readRoutesFromPool();
    std::size_t entries = 0;
    for (auto _ : state) {
        wxMemoryOutputStream output;
        if (!compiler.compile(withMap ? &output : nullptr))
            state.SkipWithError("the table did not compile");
        entries = compiler.getEntries().size();
        benchmark::DoNotOptimize(output.GetLength());
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * entries));
}

// What the Write command does: a new compiler over the pool, reading the routes, compiling with
// the route map.
void wholeCommand(benchmark::State& state, std::unique_ptr<ConfigurationPool> (*configuration)())
{
    const auto pool = configuration();
    std::size_t entries = 0;
    for (auto _ : state) {
        RouteCompiler compiler(*pool);
        compiler.readRoutesFromPool();
        wxMemoryOutputStream output;
        if (!compiler.compile(&output))
            state.SkipWithError("the table did not compile");
        entries = compiler.getEntries().size();
        benchmark::DoNotOptimize(output.GetLength());
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * entries));
}

void registerBenchmarks(long fixedIterations)
{
    benchmark::internal::Benchmark* all[] = {
        benchmark::RegisterBenchmark("compileOnly/largest", compileOnly, largestConfiguration, false),
        benchmark::RegisterBenchmark("compileOnly/largest_with_map", compileOnly, largestConfiguration, true),
        benchmark::RegisterBenchmark("compileOnly/typical", compileOnly, typicalConfiguration, false),
        benchmark::RegisterBenchmark("compileOnly/typical_with_map", compileOnly, typicalConfiguration, true),
        benchmark::RegisterBenchmark("wholeCommand/largest", wholeCommand, largestConfiguration),
        benchmark::RegisterBenchmark("wholeCommand/typical", wholeCommand, typicalConfiguration),
    };
    if (fixedIterations > 0) {
        for (benchmark::internal::Benchmark* each : all)
            each->Iterations(fixedIterations);
    }
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer toolkit;
    if (!toolkit.IsOk())
        return 1;
    wxLog::EnableLogging(false);
    // A fixed number of runs lets an instruction count be divided exactly (measure_instructions.sh).
    const char* iterations = std::getenv("ROUTE_BENCH_ITERATIONS");
    registerBenchmarks(iterations ? std::strtol(iterations, nullptr, 10) : 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
