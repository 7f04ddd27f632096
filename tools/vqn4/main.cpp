// vqn4: the VQN4 stream router configuration tool for scripts. The work is in the vqn4cli
// library and, below it, in the core library the windows use.
#include <clocale>
#include <cstdio>
#include <iostream>
#include <memory>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "common/console_io.h"
#include "common/display_text.h"
#include "common/interruption.h"
#include "vqn4/vqn4_cli.h"

int main(int argc, char** argv)
{
    // As in the window: file names and the router's file dates in the user's locale.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    wxInitializer toolkit;
    if (!toolkit.IsOk()) {
        std::fprintf(stderr, "vqn4: could not initialise the toolkit\n");
        return ExitStatus::failure;
    }
    keepFileNameBytes();
    prepareStandardStreams();
    const std::unique_ptr<wxEventLoopBase> loop(wxTheApp->GetTraits()->CreateEventLoop());
    wxEventLoopActivator active(loop.get());
    installInterruptHandlers();
    // The procedures' debug traces are for developers (WXTRACE shows them with the link's traces).
    if (!wxGetEnv("WXTRACE", nullptr))
        wxLog::SetLogLevel(wxLOG_Info);

    Console console(std::cout, std::cerr, isTerminal(StandardStream::error), isTerminal(StandardStream::output));
    return runVqn4(programArguments(argc, argv), console);
}
