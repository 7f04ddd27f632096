// The subcommands that talk to a router: read, write and firmware, and the port list.

#include <functional>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>

#include "commands.h"
#include "json_writer.h"
#include "common/interruption.h"
#include "config/config_schema.h"
#include "device/device_errors.h"
#include "device/firmware_procedure.h"
#include "device/read_acceptance.h"
#include "device/read_procedure.h"
#include "device/write_command.h"
#include "device/write_procedure.h"
#include "link/serial_port.h"
#include "link/serial_ports.h"
#include "output/write_files.h"
#include "routing/route_compiler.h"
#include "vqn4_cli.h"

void runProcedure(Console& console, DeviceProcedure& procedure, TerminalView& view, int failedState,
                  const std::function<void()>& exit)
{
    std::unique_ptr<wxEventLoopBase> ownLoop;
    std::unique_ptr<wxEventLoopActivator> activator;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop) {
        ownLoop.reset(wxTheApp->GetTraits()->CreateEventLoop());
        loop = ownLoop.get();
        activator = std::make_unique<wxEventLoopActivator>(loop);
    }
    // An interrupt that came just before the run counts as one during it.
    const int interruptsBefore = interruptionCount() - (interruptionRequested() ? 1 : 0);
    int interruptsSeen = 0;
    while (!view.ended() && procedure.getState() != failedState) {
        loop->DispatchTimeout(10);
        const int interrupts = interruptionCount() - interruptsBefore;
        if (interrupts == interruptsSeen)
            continue;
        interruptsSeen = interrupts;
        if (procedure.mayExit() || interrupts > 1) {
            console.error("Interrupted.");
            exit();
            break;
        }
        // Going on: the run ends as it would have without the interrupt.
        withdrawInterruption();
        console.error("Files are being sent: stopping now may leave the router without a working "
                      "configuration or firmware. Interrupt again to stop anyway.");
    }
    view.finish();
}

int resolvePort(Invocation& run, const std::string& given, OpenablePort* port)
{
    port->device = wxString::FromUTF8(given);
    if (port->device.empty())
        return run.usageError("say which serial port the router is on: --port DEV (see 'vqn4 ports')");
    if (isSimulatedPortName(given)) {
        std::string error = simulatedPortNameProblem(given);
        if (!error.empty())
            return run.usageError(wxString::FromUTF8(error));
        port->simulator = SimulatedPort::start(given, &error);
        if (!port->simulator)
            return run.failure(wxString::FromUTF8("the simulated router cannot start: " + error));
        port->device = wxString::FromUTF8(port->simulator->devicePath());
        return kExitSuccess;
    }
    if (given.size() > RouterPort::kMaxDeviceNameLength) {
        return run.usageError(wxString::Format("the device name %s is longer than %d bytes; use a shorter path to it",
                                               port->device, static_cast<int>(RouterPort::kMaxDeviceNameLength)));
    }
    return kExitSuccess;
}

int portOption(Invocation& run, OpenablePort* port)
{
    if (run.arguments.values("port").size() > 1)
        return run.usageError("give --port once: a command speaks to one router");
    return resolvePort(run, run.arguments.value("port"), port);
}

namespace {

// The questions after a read, answered from the options.
class TerminalReadQuestions : public ReadQuestions {
public:
    explicit TerminalReadQuestions(Invocation& run) : run_(run) {}

    bool keepDespiteChecksum() override
    {
        return answerQuestion(run_.console, deviceErrorCaption(DeviceError::configChecksum),
                              deviceErrorMessage(DeviceError::configChecksum, kReadChecksumDetail),
                              run_.policy("accept-checksum")) == wxYES;
    }

    bool keepItemsInError(const wxArrayString& errors) override
    {
        printErrors(run_.console, errors);
        return answerQuestion(run_.console, kReadItemsInErrorCaption, kReadItemsInErrorQuestion,
                              run_.policy("accept-errors")) == wxYES;
    }

private:
    Invocation& run_;
};

// The options that answer the procedures' questions Yes.
QuestionPolicies questionPolicies(Invocation& run)
{
    return {{Question::serialMismatch, run.policy("accept-serial")},
            {Question::firmwareConfirmation, run.policy("confirm")}};
}

// The Write command on the terminal: nothing to preview, the procedure run on the terminal view.
class TerminalWriteCommand : public WriteCommandFront {
public:
    TerminalWriteCommand(Invocation& run, const wxString& portName, ConfigurationPool& pool)
        : run_(run), portName_(portName), pool_(pool)
    {
    }

    void refuseRouteTable(const wxArrayString& errors) override
    {
        run_.console.error(captioned(kRouteTableInvalidCaption, kRouteTableInvalidText));
        printErrors(run_.console, errors);
    }

    void showInternalError(const wxString& code) override
    {
        run_.console.error(captioned("Internal Error # " + code, WriteProcedure::internalErrorText(code)));
    }

    bool acceptPreview(const WriteBlocks&) override { return true; }

    bool runWrite(const WriteBlocks& blocks) override
    {
        RouterPort port;
        port.configurePort(portName_, routerLinkSettings());
        TerminalView view(run_.console, questionPolicies(run_));
        WriteProcedure procedure(port, pool_, view, blocks.meta.get(), blocks.metaLength, blocks.router.get(),
                                 blocks.routerLength, blocks.script.get(), blocks.scriptLength);
        if (!procedure.isReady()) {
            showInternalError("wd001");
            return false;
        }
        procedure.setState(WriteProcedure::wsOPEN_PORT);
        runProcedure(run_.console, procedure, view, WriteProcedure::wsFAILED,
                     [&] { procedure.setState(WriteProcedure::wsEXIT); });
        return procedure.getState() == WriteProcedure::wsCOMPLETE;
    }

private:
    Invocation& run_;
    wxString portName_;
    ConfigurationPool& pool_;
};

} // namespace

int runPorts(Invocation& run)
{
    const std::vector<SerialPortEntry> ports = scanSerialPorts();
    const wxString simulatedDescription = "simulated router, started for the command (its files in " +
                                          wxString::FromUTF8(simulatedRouterDirectory(kSimulatedPortName).string()) +
                                          ")";
    if (run.has("json")) {
        JsonWriter json;
        json.beginObject().key("ports").beginArray();
        for (const SerialPortEntry& port : ports)
            json.beginObject().member("path", port.path).member("description", port.description).endObject();
        json.beginObject().member("path", wxString(kSimulatedPortName)).member("description", simulatedDescription);
        json.endObject().endArray().endObject();
        return run.console.resultBytes(json.text()) ? kExitSuccess : kExitFailure;
    }
    wxString text;
    for (const SerialPortEntry& port : ports)
        text += port.path + "\t" + port.description + "\n";
    text += wxString(kSimulatedPortName) + "\t" + simulatedDescription + "\n";
    return run.console.result(text) ? kExitSuccess : kExitFailure;
}

bool readFromPort(Invocation& run, const wxString& device, ConfigurationPool& pool, ReadQuestions& questions)
{
    resetToDefaults(pool, false);
    RouterPort port;
    port.configurePort(device, routerLinkSettings());
    TerminalView view(run.console, questionPolicies(run));
    ReadProcedure procedure(port, pool, view);
    procedure.setState(ReadProcedure::rsOPEN_PORT);
    runProcedure(run.console, procedure, view, ReadProcedure::rsFAILED,
                 [&] { procedure.setState(ReadProcedure::rsEXIT); });
    if (procedure.getState() != ReadProcedure::rsCOMPLETE)
        return false;
    if (!acceptReadConfiguration(pool, procedure, questions))
        return false;
    resetToDefaults(pool, true);
    return true;
}

// As the Read command: the pool at its defaults, the read, the decisions on what was read, and
// then the configuration as Save writes it.
int runRead(Invocation& run)
{
    OpenablePort target;
    if (const int status = portOption(run, &target))
        return status;
    if (!outputMayBeWritten(run))
        return kExitFailure;

    ConfigurationPool pool;
    buildConfigurationPool(pool);
    TerminalReadQuestions questions(run);
    if (!readFromPort(run, target.device, pool, questions))
        return kExitFailure;

    // Save would refuse such a table; the configuration is kept all the same, as read.
    RouteCompiler compiler(pool);
    compiler.readRoutesFromPool();
    if (!compiler.compile(nullptr)) {
        run.console.warning("Routes: the route table read does not compile; Save and Write refuse it until "
                            "it is fixed:");
        run.console.warning(messageLines(compiler.getErrors()).BeforeLast('\n'));
    }
    return saveConfiguration(run, pool) ? kExitSuccess : kExitFailure;
}

// As the Write command: the file opened as Open does, then the command's own steps.
int runWrite(Invocation& run)
{
    OpenablePort target;
    if (const int status = portOption(run, &target))
        return status;
    wxDateTime now;
    if (!generationTime(run, &now))
        return kExitUsage;

    ConfigurationPool pool;
    buildConfigurationPool(pool);
    if (!openConfiguration(run, run.word(0), pool))
        return kExitFailure;
    TerminalWriteCommand front(run, target.device, pool);
    return runWriteCommand(pool, front, now) == WriteCommandResult::written ? kExitSuccess : kExitFailure;
}

// As the firmware window: the package loaded and checked, then Write with its confirmation.
int runFirmware(Invocation& run)
{
    OpenablePort target;
    if (const int status = portOption(run, &target))
        return status;
    RouterPort port;
    port.configurePort(target.device, routerLinkSettings());
    TerminalView view(run.console, questionPolicies(run));
    FirmwareProcedure procedure(port, view, run.word(0));
    procedure.setState(FirmwareProcedure::fsLOAD);
    if (!procedure.isPackageLoaded()) {
        view.finish();
        return kExitFailure;
    }
    procedure.onWriteButton();
    if (procedure.getState() == FirmwareProcedure::fsREADY) { // the confirmation was refused
        view.finish();
        return kExitFailure;
    }
    runProcedure(run.console, procedure, view, FirmwareProcedure::fsFAILED, [&] { procedure.onExit(); });
    return procedure.getState() == FirmwareProcedure::fsCOMPLETE ? kExitSuccess : kExitFailure;
}
