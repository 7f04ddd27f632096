// The subcommands on configuration files: new, check and render, and the file steps the device
// subcommands share with them.

#include <cstdlib>

#include <wx/log.h>
#include <wx/mstream.h>

#include "vqn4/commands.h"
#include "vqn4/json_writer.h"
#include "common/atomic_file.h"
#include "common/console_io.h"
#include "common/display_text.h"
#include "config/config_file.h"
#include "config/config_schema.h"
#include "output/report_html.h"
#include "output/write_files.h"
#include "routing/route_compiler.h"

namespace {

// Standard input, whole, as a file argument "-" names it: at most what a configuration file may
// hold. False, with the reason printed, when it cannot be read or holds more.
bool readWholeStandardInput(Invocation& run, std::string* bytes)
{
    // A pipe cannot be read over again: a second '-' would meet the end at once and pass for an
    // empty file, for example when both files of a comparison are given as '-'.
    if (run.standardInputUsed) {
        run.usageError("standard input ('-') can be read only once");
        return false;
    }
    // Marked before the first block is read, so that a read that fails halfway also counts as the
    // one use.
    run.standardInputUsed = true;
    char buffer[64 * 1024];
    for (;;) {
        wxString reason;
        const long long got = readStandardInput(buffer, sizeof buffer, &reason);
        if (got == 0)
            return true;
        if (got < 0) {
            run.failure("cannot read standard input: " + reason);
            return false;
        }
        // Checked before the append, so that bytes never grows past the limit however much the
        // pipe delivers. A block that fills it exactly is kept: 10 bytes below the limit, a block
        // of 10 is appended and one of 11 ends the read.
        if (bytes->size() + static_cast<size_t>(got) > kMaxConfigBytes) {
            run.failure(wxString::Format("standard input is not a configuration file: it holds more than the %llu "
                                         "bytes a configuration may have",
                                         kMaxConfigBytes));
            return false;
        }
        bytes->append(buffer, static_cast<size_t>(got));
    }
}

// Reads a configuration file by name ("-": standard input) for a subcommand; false, with the
// reason printed, when it is not read at all (missing, not a file, too large).
bool loadFile(Invocation& run, const std::string& path, ConfigurationPool& pool, ConfigFileLoad* load)
{
    if (path == "-") {
        std::string bytes;
        if (!readWholeStandardInput(run, &bytes))
            return false;
        // The stream reads straight from the memory of bytes, which has to stay alive and
        // unchanged until the load is done.
        wxMemoryInputStream input(bytes.data(), bytes.size());
        *load = loadConfigurationFile(pool, input);
        return true;
    }
    *load = loadConfigurationFile(pool, path);
    // True says only that the file was read. Its checksum or items may still be wrong, and the
    // caller has to ask load about that.
    if (load->wasRead())
        return true;
    run.failure(load->fileProblem);
    return false;
}

std::string streamBytes(const wxMemoryOutputStream& stream)
{
    // CopyTo fills memory that is already there, so the string gets its full length first.
    std::string bytes(stream.GetLength(), '\0');
    if (!bytes.empty())
        stream.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

} // namespace

QuestionPolicy Invocation::policy(const std::string& option) const
{
    // The blanket --yes accepts as well, but the policy names the narrow option, so that a refusal
    // can tell which one to give: policy("overwrite") carries "--overwrite".
    return {has(option) || has("yes"), "--" + option};
}

int Invocation::usageError(const wxString& text) const
{
    console.error("vqn4: " + text);
    return ExitStatus::usage;
}

int Invocation::failure(const wxString& text) const
{
    console.error("vqn4: " + text);
    return ExitStatus::failure;
}

wxString messageLines(const wxArrayString& messages)
{
    wxString text;
    // Taken by value, because the line ends inside a message are replaced by blanks. Each message
    // thus fills exactly one line, and a long list can be read line by line.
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
    // Only an unset variable falls back to the clock. One that is set but does not parse ends the
    // command, rather than dating the files with a time the script did not ask for.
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

// The common way from a file to a usable pool: create the items, read the values, refuse or ask
// about what is wrong, then settle the channels. On false the reason has been printed and the
// caller must give the pool up, as it may be filled only in part.
bool openConfiguration(Invocation& run, const std::string& path, ConfigurationPool& pool)
{
    buildConfigurationPool(pool);
    ConfigFileLoad load;
    if (!loadFile(run, path, pool, &load))
        return false;
    // No option accepts a wrong checksum here, unlike items in error, which the question below can
    // let through.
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
    // The three files are collected in memory first, so that files is left untouched unless all of
    // them could be generated.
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

wxString argumentFileName(const std::string& path)
{
    return path == "-" ? wxString("standard input") : fileNameText(path);
}

bool outputMayBeWritten(Invocation& run)
{
    const std::string path = run.arguments.value("output");
    if (!run.has("output") || path == "-")
        return true;
    // An empty name has to be refused here: saveConfigurationTo takes an empty path for standard
    // output, and would print the configuration instead of saving it.
    if (path.empty()) {
        run.usageError("-o needs a file name ('-' for standard output)");
        return false;
    }
    return outputPathMayBeWritten(run, path, true);
}

bool outputPathMayBeWritten(Invocation& run, const std::string& path, bool askOverwrite)
{
    // The very step the save begins with, tried and undone: a missing or read-only folder, or a
    // folder named as the file, is found before a router has been read for nothing.
    AtomicFile probe(path);
    if (!probe.open()) {
        run.failure(probe.error());
        return false;
    }
    probe.discard();
    // The question comes last, after the probe has shown that the path can be written, so nobody
    // is asked about a save that would fail anyway.
    if (!askOverwrite || !probe.targetExisted())
        return true;
    return answerQuestion(run.console, "File Exists", fileNameText(path) + "\nOverwrite existing file?",
                          run.policy("overwrite")) == wxYES;
}

bool saveConfiguration(Invocation& run, ConfigurationPool& pool)
{
    return saveConfigurationTo(run, pool, run.arguments.value("output"));
}

bool saveConfigurationTo(Invocation& run, ConfigurationPool& pool, const std::string& path)
{
    if (path.empty() || path == "-") {
        wxMemoryOutputStream text;
        writeConfiguration(pool, text);
        // The result of the print is passed on, so that output that could not be written counts as
        // a failed save.
        return run.console.resultBytes(streamBytes(text));
    }
    // The name exactly as given, byte for byte, written in one step.
    wxString reason;
    switch (saveConfigurationFile(pool, path, &reason)) {
    case ConfigFileSave::saved:
        return true;
    case ConfigFileSave::notOpened:
        run.failure(reason);
        return false;
    case ConfigFileSave::writeFailed:
        // The pool's first error, when there is one, is more exact than the general text. The
        // reason given by the save follows as a message of its own.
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
        return ExitStatus::failure;
    ConfigurationPool pool;
    buildConfigurationPool(pool);
    resetToDefaults(pool, false);
    // The count has to be set between the two resets: the second one, called with true, treats the
    // channels beyond the channel count and so needs the final number in place.
    setPoolInt(pool, ConfigKey::ChannelCount, kChannelCount);
    resetToDefaults(pool, true);
    run.console.note("Routes: none yet; Save and Write need at least one.");
    return saveConfiguration(run, pool) ? ExitStatus::success : ExitStatus::failure;
}

namespace {

wxString checkReportText(const ConfigFileLoad& load, const RouteCompiler& compiler, bool routesValid)
{
    wxString report = messageLines(load.errors);
    // Items in error and a checksum verdict exclude each other in the report. With two messages
    // and a file read to its end, it shows the two lines, "Items: 2 in error." with the remark
    // about Open, and the checksum as not compared.
    if (load.hasItemsInError()) {
        report += wxString::Format("Items: %d in error. ", static_cast<int>(load.errors.size()));
        report += load.status == ConfigPoolStatus::streamError ? "The file could not be read to its end.\n"
                                                    : "Open asks whether to load the rest of the file.\n";
        report += "Checksum: not compared (items in error).\n";
    } else {
        report += "Items: no errors.\n";
        report += load.isCorrupt() ? "Checksum: wrong (file " + load.stored + ", values " + load.calculated + "). " +
                                         kCorruptFileText + "\n"
                                   : "Checksum: correct (" + load.stored + ").\n";
    }
    if (routesValid)
        report += wxString::Format("Routes: valid, %d routes, %d entries.\n",
                                   static_cast<int>(compiler.getRoutes().size()),
                                   static_cast<int>(compiler.getEntries().size()));
    else
        report += "Routes: invalid.\n" + messageLines(compiler.getErrors());
    return report;
}

// A list without texts still gives its key with an empty array, so a script finds the same keys in
// every document.
void jsonTexts(JsonWriter& json, const char* name, const wxArrayString& texts)
{
    json.key(name).beginArray();
    for (const wxString& text : texts)
        json.value(text);
    json.endArray();
}

std::string checkReportJson(const std::string& path, const ConfigFileLoad& load, const RouteCompiler& compiler,
                            bool routesValid)
{
    JsonWriter json;
    json.beginObject().member("file", argumentFileName(path));
    json.member("ok", load.loadsSilently() && routesValid).member("loadsSilently", load.loadsSilently());
    json.key("items").beginObject();
    // The count is 0 unless items are in error, even if load.errors holds messages; those are
    // listed below in either case.
    json.member("inError", static_cast<int>(load.hasItemsInError() ? load.errors.size() : 0));
    json.member("readToEnd", load.status != ConfigPoolStatus::streamError);
    jsonTexts(json, "messages", load.errors);
    json.endObject();
    json.key("checksum").beginObject();
    // Whether a comparison took place is asked first, because without one there is neither a right
    // nor a wrong checksum. The two values below are then null instead of misleading texts.
    json.member("verdict", !load.checksumCompared ? "not compared" : load.isCorrupt() ? "wrong" : "correct");
    json.key("stored");
    load.checksumCompared ? json.value(load.stored) : json.null();
    json.key("calculated");
    load.checksumCompared ? json.value(load.calculated) : json.null();
    json.endObject();
    json.key("routes").beginObject().member("valid", routesValid);
    // Routes are counted even when the table is invalid, since they were read before the compile.
    // Entries come from the compile, so they are given as 0 when it failed.
    json.member("routes", static_cast<int>(compiler.getRoutes().size()));
    json.member("entries", static_cast<int>(routesValid ? compiler.getEntries().size() : 0));
    jsonTexts(json, "messages", routesValid ? wxArrayString() : compiler.getErrors());
    json.endObject().endObject();
    return json.text();
}

} // namespace

// Unlike openConfiguration this asks nothing and does not stop at a wrong checksum or items in
// error: once the file has been read, all verdicts are collected and printed together, and the
// exit status sums them up.
int runCheck(Invocation& run)
{
    ConfigurationPool pool;
    buildConfigurationPool(pool);
    ConfigFileLoad load;
    if (!loadFile(run, run.word(0), pool, &load))
        return ExitStatus::failure;

    resetToDefaults(pool, true);
    RouteCompiler compiler(pool);
    compiler.readRoutesFromPool();
    // Both reports take routes, entries and errors from the compiler, so the routes must be read
    // from the pool and compiled before either is made.
    const bool routesValid = compiler.compile(nullptr);
    const bool shown = run.has("json")
                           ? run.console.resultBytes(checkReportJson(run.word(0), load, compiler, routesValid))
                           : run.console.result(checkReportText(load, compiler, routesValid));
    return shown && load.loadsSilently() && routesValid ? ExitStatus::success : ExitStatus::failure;
}

int runRender(Invocation& run)
{
    static const char* const kKinds[] = {"router-config", "driver-script", "meta", "report"};
    std::string kind;
    for (const char* candidate : kKinds) {
        // The loop goes on after a match to catch a second one: with --meta and --report, kind is
        // "meta" when "report" comes up, and the command ends as bad usage.
        if (!run.has(candidate))
            continue;
        if (!kind.empty())
            return run.usageError("give only one of --router-config, --driver-script, --meta and --report");
        kind = candidate;
    }
    if (kind.empty())
        return run.usageError("say what to render: --router-config, --driver-script, --meta or --report");
    // Settled before the file is opened, so a bad SOURCE_DATE_EPOCH is told before standard input
    // is used up. This holds for the report too, although it does not use the time.
    wxDateTime now;
    if (!generationTime(run, &now))
        return ExitStatus::usage;

    ConfigurationPool pool;
    if (!openConfiguration(run, run.word(0), pool))
        return ExitStatus::failure;

    // The report leaves before the files are generated, so a route table that generateWriteFiles
    // would refuse does not stop it here.
    if (kind == "report") {
        wxString html;
        configurationToHtml(pool, html);
        return run.console.result(html) ? ExitStatus::success : ExitStatus::failure;
    }
    WriteFileBytes files;
    // All three files are generated although one is printed, so an invalid route table fails each
    // of the three kinds alike.
    if (!generateWriteFiles(run, pool, now, &files))
        return ExitStatus::failure;
    const std::string& chosen =
        kind == "router-config" ? files.router : kind == "driver-script" ? files.script : files.meta;
    return run.console.resultBytes(chosen) ? ExitStatus::success : ExitStatus::failure;
}
