// Elapsed time of a configuration write to the router simulator (the largest configuration there
// is, or the one of a file given with --config), or with --firmware of a firmware update of a
// 1 MiB package, from the start of the procedure to its end. Prints the requests, the elapsed
// time and the file bytes per second as a share of a 115200 baud line's 11,520 bytes per second;
// --paced makes the simulator answer no faster than such a line.
//
//   link_throughput [--firmware | --config FILE.mtb] [--paced] [--runs N]

#include <cstdio>
#include <cstdlib>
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

#include "config/config_file.h"
#include "config/config_schema.h"
#include "device/firmware_procedure.h"
#include "device/package_builder.h"
#include "device/write_procedure.h"
#include "link/serial_port.h"
#include "output/driver_script.h"
#include "output/router_config.h"
#include "output/write_files.h"
#include "sim/router_simulator.h"
#include "routing/route_compiler.h"

namespace {

// Times complete device procedures against a simulated router in the same process. main builds the
// three configuration files, and the firmware package when asked, then starts the simulator, opens
// a port to it and runs the chosen procedure several times. The procedures report to a view
// without a window, which answers yes to questions so that no run waits for a person. Its two
// fields carry the outcome back: runToEnd turns the event loop until the end is flagged or the
// procedure has failed, and main prints the stored error number.
class SilentView : public FirmwareView {
public:
    void setDescription(const wxString&) override {}
    void setPackageName(const wxString&) override {}
    void appendLog(const wxString&, LogSeverity) override {}
    void clearLog() override {}
    void setGauge(int) override {}
    void enableExit(bool) override {}
    void enableRetry(bool) override {}
    void showDeviceError(DeviceError error) override { failed = deviceErrorNumber(error); }
    void showMessage(const wxString&, const wxString&, BoxKind) override {}
    bool askQuestion(Question, const wxString&, const wxString&) override { return true; }
    void endProcedure(int) override { ended = true; }
    bool ended = false;
    int failed = 0;
};

std::string bytesOf(const wxMemoryOutputStream& stream)
{
    // The string gets its full length first, because CopyTo fills a buffer that already exists and
    // copies no more than the size it is given.
    std::string bytes(stream.GetLength(), '\0');
    stream.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// The largest table there is: six trunk channels, every stream of every channel to every channel.
struct Files {
    // Both builders fill this by position, so the order here must match their return statements,
    // which differs from the order in which the streams are declared and written.
    std::string meta, router, script;
};

Files largestConfiguration(ConfigurationPool& pool)
{
    buildConfigurationPool(pool);
    resetToDefaults(pool, false);
    setPoolText(pool, ConfigKey::Serial, "SIM001");
    // Channel keys count from 0, while the source channels in the routes below count from 1.
    for (int n = 0; n < kChannelCount; ++n)
        setPoolText(pool, channelKey(ConfigKey::StreamType, n), ConfigWord::Trunk);
    RouteCompiler compiler(pool);
    std::vector<RouteRecord> routes;
    for (int source = 1; source <= kChannelCount; ++source)
        routes.push_back({true, source, "0-255", "1-6", ""});
    // The routes go back into the pool before anything is written, so that the configuration saved
    // into meta holds the same table that is compiled into router.
    compiler.setRoutes(routes);
    compiler.writeRoutesToPool();
    updateActiveItems(pool);

    wxMemoryOutputStream router, script, meta;
    writeRouterConfiguration(pool, router);
    // Compiling appends the route map to the stream that already holds the router settings, so
    // this call has to follow writeRouterConfiguration.
    compiler.compile(&router);
    writeDriverScript(pool, script);
    writeConfiguration(pool, meta);
    return {bytesOf(meta), bytesOf(router), bytesOf(script)};
}

// A configuration from a file, as the Write command generates its files.
Files fileConfiguration(ConfigurationPool& pool, const std::string& path)
{
    buildConfigurationPool(pool);
    const ConfigFileLoad load = loadConfigurationFile(pool, path);
    if (!load.wasRead() || !load.loadsSilently()) {
        std::fprintf(stderr, "%s: not a configuration that opens silently\n", path.c_str());
        std::exit(1);
    }
    resetToDefaults(pool, true);
    // Replaces whatever serial the file carried with the one main gives the simulator's identity;
    // the two texts have to be changed together.
    setPoolText(pool, ConfigKey::Serial, "SIM001");
    wxMemoryOutputStream router, script, meta;
    if (!writeConfigurationFiles(pool, router, script, meta)) {
        std::fprintf(stderr, "%s: the route table does not compile\n", path.c_str());
        std::exit(1);
    }
    return {bytesOf(meta), bytesOf(router), bytesOf(script)};
}

// A package of one 1 MiB firmware image in a folder.
std::string firmwarePackage(const std::filesystem::path& work, long* bytes)
{
    const std::filesystem::path source = work / "source";
    std::filesystem::create_directories(source / "bin");
    std::string image(1 << 20, '\0');
    // A fixed formula rather than random data, so each invocation sends the same image. Byte 1,
    // for example, is 2654435761 >> 13 = 324027, cut to its low eight bits, 187.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>((i * 2654435761u) >> 13);
    std::FILE* file = std::fopen((source / "bin" / "firmware.img").c_str(), "wb");
    std::fwrite(image.data(), 1, image.size(), file);
    std::fclose(file);
    PackageBuildOptions options;
    options.sourceDirectory = source;
    options.description = "Benchmark";
    options.outputPath = (work / "bench.vpk").string();
    const PackageBuildResult result = buildPackage(options);
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", result.error.c_str());
        std::exit(1);
    }
    *bytes = static_cast<long>(image.size());
    return options.outputPath;
}

} // namespace

// Runs one procedure to its end on the event loop; false when it failed.
bool runToEnd(wxEventLoopBase& loop, DeviceProcedure& procedure, SilentView& view)
{
    // Each turn waits at most 5 ms for an event and then looks at both flags again, so a failure
    // that never reaches endProcedure still ends the loop, with false as the result.
    while (!view.ended && !procedure.hasFailed())
        loop.DispatchTimeout(5);
    return view.ended;
}

int main(int argc, char** argv)
{
    bool paced = false;
    bool firmware = false;
    int runs = 3;
    std::string configPath;
    // An option that needs a value but comes last fails its i + 1 test and is passed over, as an
    // unknown argument is; the defaults then stand.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--paced") == 0)
            paced = true;
        else if (std::strcmp(argv[i], "--firmware") == 0)
            firmware = true;
        else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--config") == 0 && i + 1 < argc)
            configPath = argv[++i];
    }
    // The order of these three matters: wxTheApp exists only once the toolkit is initialised, and
    // the loop must be there before it is made active. They are destroyed in reverse.
    wxInitializer toolkit;
    std::unique_ptr<wxEventLoopBase> loop(wxTheApp->GetTraits()->CreateEventLoop());
    wxEventLoopActivator active(loop.get());

    // A folder of this run's own: two benchmarks may run at once.
    std::string pattern = (std::filesystem::temp_directory_path() / "vqn4-link-throughput-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so from here on pattern holds the real
    // path.
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path work = pattern;
    std::filesystem::create_directories(work / "store");
    ConfigurationPool pool;
    const Files files = configPath.empty() ? largestConfiguration(pool) : fileConfiguration(pool, configPath);
    // The bytes of all three files count. With --firmware the next line overwrites the sum with
    // the size of the image, not of the package around it.
    long fileBytes = static_cast<long>(files.meta.size() + files.router.size() + files.script.size());
    const std::string package = firmware ? firmwarePackage(work, &fileBytes) : std::string();

    RouterSimulator::Options options;
    options.fileDirectory = work / "store";
    options.identity.serialNumber = "SIM001";
    options.pacedLine = paced;
    RouterSimulator simulator(options);
    std::string error;
    if (!simulator.start(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    RouterPort port;
    port.configurePort(simulator.portPath(), routerLinkSettings());

    double bestMs = 0;
    double bestShare = 0;
    for (int run = 0; run < runs; ++run) {
        // A fresh view for each run: a flag left set by the last one would make runToEnd return at
        // once.
        SilentView view;
        // The simulator serves all the runs and its count goes on, so a run's requests are the
        // difference.
        const int requestsBefore = simulator.router().requestCount();
        wxLongLong start;
        bool ok = false;
        if (firmware) {
            FirmwareProcedure procedure(port, view, package);
            procedure.start();
            // The clock starts after start() and before write(), so the preparation of an update
            // is not timed; a configuration write below is timed from its start() call.
            start = wxGetLocalTimeMillis();
            procedure.write();
            ok = runToEnd(*loop, procedure, view);
        } else {
            WriteProcedure procedure(port, pool, view, files.meta.data(), long(files.meta.size()),
                                     files.router.data(), long(files.router.size()), files.script.data(),
                                     long(files.script.size()));
            start = wxGetLocalTimeMillis();
            procedure.start();
            ok = runToEnd(*loop, procedure, view);
        }
        const double elapsed = (wxGetLocalTimeMillis() - start).ToDouble();
        if (!ok) {
            std::fprintf(stderr, "the run failed (device error %d)\n", view.failed);
            return 1;
        }
        const int requests = simulator.router().requestCount() - requestsBefore;
        // For example, 1,048,576 bytes in 100,000 ms are 10,485.76 bytes per second, or 91.0% of
        // 11,520.
        const double share = 100.0 * fileBytes / (elapsed / 1000.0) / 11520.0;
        std::printf("run %d: %d requests, %ld file bytes, %.0f ms, %.0f bytes/s = %.1f%% of 11520\n", run + 1,
                    requests, fileBytes, elapsed, fileBytes / (elapsed / 1000.0), share);
        // The first run always sets the time, since no elapsed time would be below the initial 0.
        if (run == 0 || elapsed < bestMs)
            bestMs = elapsed;
        if (share > bestShare)
            bestShare = share;
    }
    std::printf("%s%s: best time %.3f s, best share %.1f%% of the line\n",
                firmware ? "firmware update" : "configuration write", paced ? " on a paced 115200 line" : "",
                bestMs / 1000.0, bestShare);
    // The simulator's store lies inside work, so it stops before the folder is removed.
    simulator.stop();
    std::filesystem::remove_all(work);
    return 0;
}
