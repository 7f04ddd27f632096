// The subcommands that compare configurations: diff of two files, and verify of a router against
// the file written to it.

#include <algorithm>
#include <map>
#include <optional>

#include <wx/mstream.h>

#include "vqn4/commands.h"
#include "common/app_globals.h"
#include "config/config_edit.h"
#include "config/config_schema.h"
#include "device/device_errors.h"
#include "device/read_acceptance.h"
#include "device/read_procedure.h"
#include "vqn4/json_writer.h"
#include "link/serial_port.h"
#include "output/output_text.h"
#include "output/write_files.h"
#include "routing/route_compiler.h"
#include "routing/route_table_edit.h"

namespace
{

// What two configurations differ in: items, then routes.
struct Differences {
    std::vector<ItemDifference> items;
    std::vector<RouteDifference> routes;

    bool empty() const { return items.empty() && routes.empty(); }
};

std::vector<RouteRecord> storedRoutes(ConfigurationPool& pool)
{
    RouteCompiler compiler(pool);
    compiler.readRoutesFromPool();
    return compiler.getRoutes();
}

Differences compareConfigurations(ConfigurationPool& a, ConfigurationPool& b,
                                  const std::vector<wxString>& skipped)
{
    return {compareItems(a, b, skipped), compareRoutes(storedRoutes(a), storedRoutes(b))};
}

wxString valueText(const std::optional<wxString>& value)
{
    return value ? wxString::FromUTF8(jsonString(*value)) : wxString("(absent)");
}

wxString routeText(const std::optional<RouteRecord>& route)
{
    if (!route)
        return "(absent)";
    wxString text = wxString::Format("%d ", route->sourceChannel) + route->sourceStreams + " " +
                    route->destinationChannels;
    if (!route->enabled)
        text += " disabled";
    if (!route->notes.empty())
        text += " notes " + wxString::FromUTF8(jsonString(route->notes));
    return text;
}

// One line a difference: "KEY: a -> b", "Route B: a -> b" (the two labels when they differ).
wxString differencesText(const Differences& differences)
{
    wxString text;
    for (const ItemDifference& item : differences.items)
        text += item.key + ": " + valueText(item.first) + " -> " + valueText(item.second) + "\n";
    for (const RouteDifference& route : differences.routes) {
        wxString label = route.firstLabel.empty() ? route.secondLabel : route.firstLabel;
        if (!route.firstLabel.empty() && !route.secondLabel.empty() && route.firstLabel != route.secondLabel)
            label = route.firstLabel + " -> " + route.secondLabel;
        text += "Route " + label + ": " + routeText(route.first) + " -> " + routeText(route.second) + "\n";
    }
    return text;
}

void jsonRoute(JsonWriter& json, const wxString& label, const std::optional<RouteRecord>& route)
{
    if (!route) {
        json.null();
        return;
    }
    json.beginObject().member("label", label).member("enabled", route->enabled);
    json.member("source", route->sourceChannel).member("streams", route->sourceStreams);
    json.member("destinations", route->destinationChannels).member("notes", route->notes).endObject();
}

// "items" and "routes" of a document, each difference naming its two sides as given.
void jsonDifferences(JsonWriter& json, const Differences& differences, const char* sideA, const char* sideB)
{
    json.key("items").beginArray();
    for (const ItemDifference& item : differences.items) {
        json.beginObject().member("key", item.key).key(sideA);
        item.first ? json.value(*item.first) : json.null();
        json.key(sideB);
        item.second ? json.value(*item.second) : json.null();
        json.endObject();
    }
    json.endArray().key("routes").beginArray();
    for (const RouteDifference& route : differences.routes) {
        json.beginObject().key(sideA);
        jsonRoute(json, route.firstLabel, route.first);
        json.key(sideB);
        jsonRoute(json, route.secondLabel, route.second);
        json.endObject();
    }
    json.endArray();
}

wxString differenceCount(const Differences& differences)
{
    return wxString::Format("%d items and %d routes", static_cast<int>(differences.items.size()),
                            static_cast<int>(differences.routes.size()));
}

} // namespace

// As diff(1): 0 the same, 1 different, 2 trouble (bad usage, or a file Open would not load).
int runDiff(Invocation& run)
{
    if (run.word(0) == "-" && run.word(1) == "-")
        return run.usageError("only one of A and B can be standard input ('-')");
    ConfigurationPool a;
    ConfigurationPool b;
    if (!openConfiguration(run, run.word(0), a) || !openConfiguration(run, run.word(1), b))
        return ExitStatus::usage;
    const Differences differences = compareConfigurations(a, b, {});
    bool shown = true;
    if (run.has("json")) {
        JsonWriter json;
        json.beginObject()
            .member("a", argumentFileName(run.word(0)))
            .member("b", argumentFileName(run.word(1)));
        json.member("same", differences.empty());
        jsonDifferences(json, differences, "a", "b");
        shown = run.console.resultBytes(json.endObject().text());
    } else {
        shown = run.console.result(differencesText(differences));
    }
    if (!shown)
        return ExitStatus::usage;
    return differences.empty() ? ExitStatus::success : ExitStatus::failure;
}

namespace
{

// The questions after the read of a verify are answered No: a configuration the window would not
// keep as it is cannot match a file. The reason is kept for the report.
class VerifyReadQuestions : public ReadQuestions
{
public:
    bool keepDespiteChecksum() override
    {
        reason = captioned(deviceErrorCaption(DeviceError::configChecksum),
                           deviceErrorMessage(DeviceError::configChecksum, wxString()));
        return false;
    }

    bool keepItemsInError(const wxArrayString& errors) override
    {
        reason =
            "the configuration on the router has items in error:\n" + messageLines(errors).BeforeLast('\n');
        return false;
    }

    wxString reason;
};

// One of the files a router holds, beside the one Write would send it now.
struct FileVerdict {
    enum class State { equal, differs, missing };
    wxString name; // as the router names it, without the leading backslash
    State state = State::equal;
    LineDifference difference; // differs
};

const char* stateName(FileVerdict::State state)
{
    return state == FileVerdict::State::equal ? "equal" : state == FileVerdict::State::differs ? "differs" : "missing";
}

struct VerifyOutcome {
    enum class Result { matches, differs, failed };
    Result result = Result::failed;
    wxString reason; // when failed
    // Between the file's items and routes and those the router's meta-configuration holds, when
    // the router has one.
    bool configurationCompared = false;
    Differences differences;
    std::vector<FileVerdict> files;
};

const char* resultName(VerifyOutcome::Result result)
{
    return result == VerifyOutcome::Result::matches   ? "matches"
           : result == VerifyOutcome::Result::differs ? "differs"
                                              : "failed";
}

// The three files Write would send the router now, in the order the router keeps them.
struct ExpectedFiles {
    std::string meta;
    std::string router;
    std::string script;
};

std::string bufferBytes(const wxMemoryOutputStream& buffer)
{
    std::string bytes(buffer.GetLength(), '\0');
    if (!bytes.empty())
        buffer.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// False, with the route messages said, when Write would refuse the file: no router can hold it.
bool expectedFiles(Invocation& run, ConfigurationPool& pool, ExpectedFiles* files)
{
    wxMemoryOutputStream router;
    wxMemoryOutputStream script;
    wxMemoryOutputStream meta;
    wxArrayString routeErrors;
    if (!writeConfigurationFiles(pool, router, script, meta, &routeErrors)) {
        run.console.error(captioned(kRouteTableInvalidCaption, kRouteTableInvalidText));
        printErrors(run.console, routeErrors);
        return false;
    }
    *files = {bufferBytes(meta), bufferBytes(router), bufferBytes(script)};
    return true;
}

FileVerdict fileVerdict(const ReadProcedure::HeldFile& held, const std::string& expected)
{
    FileVerdict verdict;
    verdict.name = held.deviceName.AfterFirst('\\');
    if (held.missing) {
        verdict.state = FileVerdict::State::missing;
    } else if (const std::optional<LineDifference> difference = firstDifference(expected, held.bytes)) {
        verdict.state = FileVerdict::State::differs;
        verdict.difference = *difference;
    }
    return verdict;
}

// Once the read of a router has ended: each file it holds compared with the one Write would send
// it now, and the meta-configuration's items and routes with the file's. The identity Read takes
// from the router (firmware version, serial number, channel count) is not compared as an item.
VerifyOutcome verifyRead(RouterJob& job, ConfigurationPool& found, ConfigurationPool& expected,
                         const ExpectedFiles& expectedBytes)
{
    VerifyOutcome outcome;
    const auto& read = static_cast<const ReadProcedure&>(*job.procedure);
    if (read.result() != DeviceProcedure::Result::completed) {
        outcome.reason = "the configuration could not be read from the router";
        return outcome;
    }
    const std::vector<ReadProcedure::HeldFile>& held = read.heldFiles();
    const std::string* const expectedInOrder[] = {&expectedBytes.meta, &expectedBytes.router, &expectedBytes.script};
    for (size_t i = 0; i < held.size() && i < std::size(expectedInOrder); ++i)
        outcome.files.push_back(fileVerdict(held[i], *expectedInOrder[i]));

    if (!held.front().missing) {
        VerifyReadQuestions questions;
        if (!finishRead(job, found, questions)) {
            outcome.reason = questions.reason.empty() ? wxString("the configuration could not be read from the router")
                                                      : questions.reason;
            outcome.files.clear();
            return outcome;
        }
        outcome.configurationCompared = true;
        outcome.differences = compareConfigurations(
            expected, found, {ConfigKey::FirmwareVersion, ConfigKey::Serial, ConfigKey::ChannelCount});
    }
    const bool allEqual = std::all_of(outcome.files.begin(), outcome.files.end(),
                                      [](const FileVerdict& file) { return file.state == FileVerdict::State::equal; });
    outcome.result = allEqual && outcome.differences.empty() ? VerifyOutcome::Result::matches
                                                             : VerifyOutcome::Result::differs;
    return outcome;
}

wxString quotedLine(const wxString& line, bool ended)
{
    return ended ? wxString("(end of file)") : wxString::FromUTF8(jsonString(line));
}

// An outcome's members in a JSON document after its result: whether it matches, why it failed,
// each file's state, the differences.
void jsonOutcome(JsonWriter& json, const VerifyOutcome& outcome)
{
    json.member("matches", outcome.result == VerifyOutcome::Result::matches);
    json.key("reason");
    outcome.result == VerifyOutcome::Result::failed ? json.value(outcome.reason) : json.null();
    json.key("files").beginArray();
    for (const FileVerdict& file : outcome.files) {
        json.beginObject().member("name", file.name).member("state", stateName(file.state));
        if (file.state == FileVerdict::State::differs) {
            const LineDifference& difference = file.difference;
            json.member("line", difference.line).key("file");
            difference.generatedEnded ? json.null() : json.value(difference.generated);
            json.key("router");
            difference.heldEnded ? json.null() : json.value(difference.held);
        }
        json.endObject();
    }
    json.endArray();
    jsonDifferences(json, outcome.differences, "file", "router");
}

// The outcome as text: the verdict and each file that is not as Write would leave it on standard
// error, the differing items and routes on standard output, each led by linePrefix (the port's
// name among several routers).
bool reportVerify(Invocation& run, const wxString& portName, const VerifyOutcome& outcome, const wxString& linePrefix)
{
    const wxString file = argumentFileName(run.word(0));
    switch (outcome.result) {
    case VerifyOutcome::Result::matches:
        run.console.note("The router on " + portName + " holds " + file + ".");
        return true;
    case VerifyOutcome::Result::differs: {
        // The items and routes are counted when the meta-configurations differ: otherwise
        // none can.
        const bool metaDiffers = !outcome.files.empty() && outcome.files.front().state == FileVerdict::State::differs;
        run.console.error("vqn4: the router on " + portName + " differs from " + file +
                          (outcome.configurationCompared && metaDiffers ? " in " + differenceCount(outcome.differences)
                                                                        : wxString()) +
                          " (file -> router):");
        for (const FileVerdict& verdict : outcome.files) {
            if (verdict.state == FileVerdict::State::missing)
                run.console.error("vqn4: " + verdict.name + " is missing on the router");
            if (verdict.state != FileVerdict::State::differs)
                continue;
            const LineDifference& difference = verdict.difference;
            run.console.error(wxString::Format("vqn4: %s differs at line %d: ", verdict.name, difference.line) +
                              quotedLine(difference.generated, difference.generatedEnded) + " -> " +
                              quotedLine(difference.held, difference.heldEnded));
        }
        wxString lines = differencesText(outcome.differences);
        if (!linePrefix.empty() && !lines.empty()) {
            lines.Replace("\n", "\n" + linePrefix);
            lines = linePrefix + lines.Left(lines.length() - linePrefix.length());
        }
        return run.console.result(lines);
    }
    case VerifyOutcome::Result::failed:
        run.failure(outcome.reason);
        return true;
    }
    return true;
}

} // namespace

int runVerify(Invocation& run)
{
    RouterJobs jobs;
    if (const int status = routerJobs(run, &jobs))
        return status;
    ConfigurationPool expected;
    if (!openConfiguration(run, run.word(0), expected))
        return ExitStatus::failure;
    ExpectedFiles expectedBytes;
    if (!expectedFiles(run, expected, &expectedBytes))
        return ExitStatus::failure;

    const std::vector<std::unique_ptr<ConfigurationPool>> found =
        readRouters(run.console, jobs, {kRouterConfigDeviceName, kDriverScriptDeviceName});
    std::map<const RouterJob*, VerifyOutcome> outcomes;
    for (size_t i = 0; i < jobs.size(); ++i) {
        RouterJob& job = *jobs[i];
        const VerifyOutcome& outcome = outcomes[&job] = verifyRead(job, *found[i], expected, expectedBytes);
        job.succeeded = outcome.result == VerifyOutcome::Result::matches;
        job.resultWord = resultName(outcome.result);
    }

    bool shown = true;
    if (jobs.size() == 1) {
        const RouterJob& job = *jobs.front();
        const VerifyOutcome& outcome = outcomes[&job];
        if (run.has("json")) {
            JsonWriter json;
            json.beginObject().member("port", wxString::FromUTF8(job.given)).member("file", argumentFileName(run.word(0)));
            json.member("result", resultName(outcome.result));
            jsonOutcome(json, outcome);
            shown = run.console.resultBytes(json.endObject().text());
        } else {
            shown = reportVerify(run, wxString::FromUTF8(job.given), outcome, wxString());
        }
    } else {
        if (!run.has("json")) {
            for (const auto& job : jobs) {
                const wxString port = wxString::FromUTF8(job->given);
                shown = reportVerify(job->run, port, outcomes[job.get()], port + ": ") && shown;
            }
        }
        shown = reportJobs(run, jobs, [&](JsonWriter& json, const RouterJob& job) { jsonOutcome(json, outcomes[&job]); }) &&
                shown;
    }
    return shown ? jobsStatus(jobs) : ExitStatus::failure;
}
