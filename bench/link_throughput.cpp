// Elapsed time of a configuration write to the router simulator against the time the protocol
// allows: one 50 ms procedure tick per request. Prints requests, elapsed time, their ratio and the
// file bytes per second as a share of a 115200 baud line's 11,520 bytes per second.
//
//   link_throughput [--paced] [--runs N]

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/mstream.h>
#include <wx/time.h>

#include "config/config_schema.h"
#include "device/write_procedure.h"
#include "output/driver_script.h"
#include "output/router_config.h"
#include "router_simulator.h"
#include "routing/route_compiler.h"

namespace {

class SilentView : public ProcedureView {
public:
    void appendLog(const wxString&) override {}
    void clearLog() override {}
    void setGauge(int) override {}
    void enableExit(bool) override {}
    void enableRetry(bool) override {}
    void showDeviceError(int number) override { failed = number; }
    int showMessage(const wxString&, const wxString&, long) override { return wxYES; }
    void endProcedure(int) override { ended = true; }
    bool ended = false;
    int failed = 0;
};

std::string bytesOf(const wxMemoryOutputStream& stream)
{
    std::string bytes(stream.GetLength(), '\0');
    stream.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// The largest table there is: six trunk channels, every stream of every channel to every channel.
struct Files {
    std::string meta, router, script;
};

Files largestConfiguration(ConfigurationPool& pool)
{
    buildConfigurationPool(pool);
    resetToDefaults(pool, false);
    setPoolText(pool, ConfigKey::Serial, "SIM001");
    for (int n = 0; n < kChannelCount; ++n)
        setPoolText(pool, channelKey(ConfigKey::StreamType, n), "Trunk");
    RouteCompiler compiler(pool);
    std::vector<RouteRecord> routes;
    for (int source = 1; source <= kChannelCount; ++source)
        routes.push_back({true, source, "0-255", "1-6", ""});
    compiler.setRoutes(routes);
    compiler.writeRoutesToPool();
    updateActiveItems(pool);

    wxMemoryOutputStream router, script, meta;
    writeRouterConfiguration(pool, router);
    compiler.compile(&router);
    writeDriverScript(pool, script);
    setPoolText(pool, ConfigKey::CheckSum, formatChecksum(computeConfigurationChecksum(pool)));
    pool.writeValuesToStream(meta);
    return {bytesOf(meta), bytesOf(router), bytesOf(script)};
}

int requestsFor(const Files& files)
{
    int requests = 2 + 3; // V, S, three moves
    for (const std::string* file : {&files.meta, &files.router, &files.script})
        requests += 1 + static_cast<int>((file->size() + 510) / 511) + 1; // open, data, verify
    return requests;
}

} // namespace

int main(int argc, char** argv)
{
    bool paced = false;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--paced") == 0)
            paced = true;
        else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::atoi(argv[++i]);
    }
    wxInitializer toolkit;
    std::unique_ptr<wxEventLoopBase> loop(wxTheApp->GetTraits()->CreateEventLoop());
    wxEventLoopActivator active(loop.get());

    ConfigurationPool pool;
    const Files files = largestConfiguration(pool);
    const int requests = requestsFor(files);
    const long fileBytes = static_cast<long>(files.meta.size() + files.router.size() + files.script.size());

    const std::filesystem::path store = std::filesystem::temp_directory_path() / "vqn4-link-throughput";
    std::filesystem::create_directories(store);
    RouterSimulator::Options options;
    options.fileDirectory = store;
    options.identity.serialNumber = "SIM001";
    options.pacedLine = paced;
    RouterSimulator simulator(options);
    std::string error;
    if (!simulator.start(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    wxSerialPort_ port;
    port.configurePort(simulator.portPath(), routerLinkSettings());

    double best = 0;
    for (int run = 0; run < runs; ++run) {
        SilentView view;
        WriteProcedure procedure(port, pool, view, files.meta.data(), long(files.meta.size()), files.router.data(),
                                 long(files.router.size()), files.script.data(), long(files.script.size()));
        const wxLongLong start = wxGetLocalTimeMillis();
        procedure.setState(WriteProcedure::wsOPEN_PORT);
        while (!view.ended && procedure.getState() != WriteProcedure::wsFAILED)
            loop->DispatchTimeout(5);
        const double elapsed = (wxGetLocalTimeMillis() - start).ToDouble();
        if (!view.ended) {
            std::fprintf(stderr, "write failed with device error %d\n", view.failed);
            return 1;
        }
        // The first tick opens the port; every request after it should cost one tick.
        const double ratio = elapsed / ((requests + 1) * 50.0);
        std::printf("run %d: %d requests, %ld file bytes, %.0f ms, ratio %.3f, %.0f bytes/s = %.1f%% of 11520\n", run + 1,
                    requests, fileBytes, elapsed, ratio, fileBytes / (elapsed / 1000.0),
                    100.0 * fileBytes / (elapsed / 1000.0) / 11520.0);
        if (run == 0 || ratio < best)
            best = ratio;
    }
    std::printf("best ratio %.3f (goal <= 1.05)%s\n", best, paced ? " on a paced 115200 line" : "");
    simulator.stop();
    std::filesystem::remove_all(store);
    return 0;
}
