// The subcommands on configuration files: new, check and render, and the file steps the device
// subcommands share with them.

#include <cstdlib>

#include <unistd.h>

#include <wx/log.h>
#include <wx/mstream.h>

#include "commands.h"
#include "common/display_text.h"
#include "config/config_file.h"
#include "config/config_schema.h"
#include "output/report_html.h"
#include "output/write_files.h"
#include "routing/route_compiler.h"

namespace {

// Reads a configuration file by name for a subcommand; false, with the reason printed, when it
// is not read at all (missing, not a file, too large).
bool loadFile(Invocation& run, const std::string& path, ConfigurationPool& pool, ConfigFileLoad* load)
{
    *load = loadConfigurationFile(pool, path);
    if (load->wasRead())
        return true;
    run.failure(load->fileProblem);
    return false;
}

std::string streamBytes(const wxMemoryOutputStream& stream)
{
    std::string bytes(stream.GetLength(), '\0');
    if (!bytes.empty())
        stream.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

} // namespace

QuestionPolicy Invocation::policy(const std::string& option) const
{
    return {has(option) || has("yes"), "--" + option};
}

int Invocation::usageError(const wxString& text) const
{
    console.error("vqn4: " + text);
    return kExitUsage;
}

int Invocation::failure(const wxString& text) const
{
    console.error("vqn4: " + text);
    return kExitFailure;
}

wxString messageLines(const wxArrayString& messages)
{
    wxString text;
    for (wxString message : messages) {
        message.Replace("\r", " ");
        message.Replace("\n", " ");
        text += message + "\n";
    }
    return text;
}

void printErrors(Console& console, const wxArrayString& messages)
{
    const wxString lines = messageLines(messages);
    if (!lines.empty())
        console.error(lines.BeforeLast('\n'));
}

bool generationTime(Invocation& run, wxDateTime* when)
{
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (!epoch) {
        *when = wxDateTime::Now();
        return true;
    }
    long long seconds = 0;
    if (!parseInteger(epoch, 0, 253402300799LL, &seconds)) { // up to the end of the year 9999
        run.usageError(wxString("SOURCE_DATE_EPOCH is not a number of seconds: ") + epoch);
        return false;
    }
    *when = wxDateTime(static_cast<time_t>(seconds));
    return true;
}

bool openConfiguration(Invocation& run, const std::string& path, ConfigurationPool& pool)
{
    ConfigFileLoad load;
    if (!loadFile(run, path, pool, &load))
        return false;
    if (load.isCorrupt()) {
        run.console.error(captioned(kCorruptFileCaption, kCorruptFileText));
        return false;
    }
    if (load.hasItemsInError()) {
        printErrors(run.console, load.errors);
        if (answerQuestion(run.console, kFileErrorsCaption, kFileErrorsQuestion, run.policy("accept-errors")) !=
            wxYES)
            return false;
    }
    // The window, showing a configuration, resets the channels beyond the channel count.
    resetToDefaults(pool, true);
    return true;
}

bool generateWriteFiles(Invocation& run, ConfigurationPool& pool, const wxDateTime& now, WriteFileBytes* files)
{
    wxMemoryOutputStream router;
    wxMemoryOutputStream script;
    wxMemoryOutputStream meta;
    wxArrayString routeErrors;
    if (!writeConfigurationFiles(pool, router, script, meta, &routeErrors, now)) {
        run.console.error(captioned(kRouteTableInvalidCaption, kRouteTableInvalidText));
        printErrors(run.console, routeErrors);
        return false;
    }
    files->meta = streamBytes(meta);
    files->router = streamBytes(router);
    files->script = streamBytes(script);
    return true;
}

bool outputMayBeWritten(Invocation& run)
{
    const std::string path = run.arguments.value("output");
    if (!run.has("output") || ::access(path.c_str(), F_OK) != 0)
        return true;
    return answerQuestion(run.console, "File Exists", fileNameText(path) + "\nOverwrite existing file?",
                          run.policy("overwrite")) == wxYES;
}

bool saveConfiguration(Invocation& run, ConfigurationPool& pool)
{
    if (!run.has("output")) {
        wxMemoryOutputStream text;
        writeConfiguration(pool, text);
        return run.console.resultBytes(streamBytes(text));
    }
    // The name exactly as given, byte for byte, written in one step.
    wxString reason;
    switch (saveConfigurationFile(pool, run.arguments.value("output"), &reason)) {
    case ConfigFileSave::saved:
        return true;
    case ConfigFileSave::notOpened:
        run.failure(reason);
        return false;
    case ConfigFileSave::writeFailed:
        run.console.error(captioned(kConfigSaveFailedCaption,
                                    pool.getErrors().empty() ? kConfigSaveFailedText : pool.getErrors()[0]));
        run.failure(reason);
        return false;
    }
    return false;
}

// New, then Save. Save would refuse the empty route table of a new configuration; the file is
// meant to be filled in, so it is written all the same and the missing routes are only noted.
int runNew(Invocation& run)
{
    if (!outputMayBeWritten(run))
        return kExitFailure;
    ConfigurationPool pool;
    buildConfigurationPool(pool);
    resetToDefaults(pool, false);
    setPoolInt(pool, ConfigKey::ChannelCount, kChannelCount);
    resetToDefaults(pool, true);
    run.console.note("Routes: none yet; Save and Write need at least one.");
    return saveConfiguration(run, pool) ? kExitSuccess : kExitFailure;
}

int runCheck(Invocation& run)
{
    ConfigurationPool pool;
    buildConfigurationPool(pool);
    ConfigFileLoad load;
    if (!loadFile(run, run.word(0), pool, &load))
        return kExitFailure;

    wxString report = messageLines(load.errors);
    if (load.hasItemsInError()) {
        report += wxString::Format("Items: %d in error. ", static_cast<int>(load.errors.size()));
        report += load.status == cpstatSTREAM_ERROR ? "The file could not be read to its end.\n"
                                                    : "Open asks whether to load the rest of the file.\n";
        report += "Checksum: not compared (items in error).\n";
    } else {
        report += "Items: no errors.\n";
        report += load.isCorrupt() ? "Checksum: wrong (file " + load.stored + ", values " + load.calculated + "). " +
                                         kCorruptFileText + "\n"
                                   : "Checksum: correct (" + load.stored + ").\n";
    }

    resetToDefaults(pool, true);
    RouteCompiler compiler(pool);
    compiler.readRoutesFromPool();
    const bool routesValid = compiler.compile(nullptr);
    if (routesValid)
        report += wxString::Format("Routes: valid, %d routes, %d entries.\n",
                                   static_cast<int>(compiler.getRoutes().size()),
                                   static_cast<int>(compiler.getEntries().size()));
    else
        report += "Routes: invalid.\n" + messageLines(compiler.getErrors());
    const bool shown = run.console.result(report);
    return shown && load.loadsSilently() && routesValid ? kExitSuccess : kExitFailure;
}

int runRender(Invocation& run)
{
    static const char* const kKinds[] = {"router-config", "driver-script", "meta", "report"};
    std::string kind;
    for (const char* candidate : kKinds) {
        if (!run.has(candidate))
            continue;
        if (!kind.empty())
            return run.usageError("give only one of --router-config, --driver-script, --meta and --report");
        kind = candidate;
    }
    if (kind.empty())
        return run.usageError("say what to render: --router-config, --driver-script, --meta or --report");
    wxDateTime now;
    if (!generationTime(run, &now))
        return kExitUsage;

    ConfigurationPool pool;
    buildConfigurationPool(pool);
    if (!openConfiguration(run, run.word(0), pool))
        return kExitFailure;

    if (kind == "report") {
        wxString html;
        configurationToHtml(pool, html);
        return run.console.result(html) ? kExitSuccess : kExitFailure;
    }
    WriteFileBytes files;
    if (!generateWriteFiles(run, pool, now, &files))
        return kExitFailure;
    const std::string& chosen =
        kind == "router-config" ? files.router : kind == "driver-script" ? files.script : files.meta;
    return run.console.resultBytes(chosen) ? kExitSuccess : kExitFailure;
}
