// The subcommands that compare configurations: diff of two files, and verify of a router against
// the file written to it.

#include <map>

#include "vqn4/commands.h"
#include "config/config_edit.h"
#include "config/config_schema.h"
#include "device/device_errors.h"
#include "device/read_acceptance.h"
#include "device/read_procedure.h"
#include "vqn4/json_writer.h"
#include "link/serial_port.h"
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

struct VerifyOutcome {
    enum class Result { matches, differs, failed };
    Result result = Result::failed;
    wxString reason; // when failed
    Differences differences;
};

const char* resultName(VerifyOutcome::Result result)
{
    return result == VerifyOutcome::Result::matches   ? "matches"
           : result == VerifyOutcome::Result::differs ? "differs"
                                              : "failed";
}

// Once the read of a router has ended: what it holds compared with the configuration expected,
// as Write would have left it. The identity Read takes from the router (firmware version, serial
// number, channel count) is not compared.
VerifyOutcome verifyRead(RouterJob& job, ConfigurationPool& found, ConfigurationPool& expected)
{
    VerifyOutcome outcome;
    VerifyReadQuestions questions;
    if (!finishRead(job, found, questions)) {
        outcome.reason =
            questions.reason.empty() ? wxString("the configuration could not be read from the router") : questions.reason;
        return outcome;
    }
    outcome.differences = compareConfigurations(
        expected, found, {ConfigKey::FirmwareVersion, ConfigKey::Serial, ConfigKey::ChannelCount});
    outcome.result = outcome.differences.empty() ? VerifyOutcome::Result::matches : VerifyOutcome::Result::differs;
    return outcome;
}

// An outcome's members in a JSON document after its result: whether it matches, why it failed,
// the differences.
void jsonOutcome(JsonWriter& json, const VerifyOutcome& outcome)
{
    json.member("matches", outcome.result == VerifyOutcome::Result::matches);
    json.key("reason");
    outcome.result == VerifyOutcome::Result::failed ? json.value(outcome.reason) : json.null();
    jsonDifferences(json, outcome.differences, "file", "router");
}

// The outcome as text: the verdict on standard error, the differences on standard output, each
// led by linePrefix (the port's name among several routers).
bool reportVerify(Invocation& run, const wxString& portName, const VerifyOutcome& outcome, const wxString& linePrefix)
{
    const wxString file = argumentFileName(run.word(0));
    switch (outcome.result) {
    case VerifyOutcome::Result::matches:
        run.console.note("The router on " + portName + " holds " + file + ".");
        return true;
    case VerifyOutcome::Result::differs: {
        run.console.error("vqn4: the router on " + portName + " differs from " + file + " in " +
                          differenceCount(outcome.differences) + " (file -> router):");
        wxString lines = differencesText(outcome.differences);
        if (!linePrefix.empty()) {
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
    // Write refuses such a file: no router can hold it.
    RouteCompiler compiler(expected);
    compiler.readRoutesFromPool();
    if (!compiler.compile(nullptr)) {
        run.console.error(captioned(kRouteTableInvalidCaption, kRouteTableInvalidText));
        printErrors(run.console, compiler.getErrors());
        return ExitStatus::failure;
    }

    const std::vector<std::unique_ptr<ConfigurationPool>> found = readRouters(run.console, jobs);
    std::map<const RouterJob*, VerifyOutcome> outcomes;
    for (size_t i = 0; i < jobs.size(); ++i) {
        RouterJob& job = *jobs[i];
        const VerifyOutcome& outcome = outcomes[&job] = verifyRead(job, *found[i], expected);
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
