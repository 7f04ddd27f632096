// vqn4-pack: makes a firmware package (".vpk") for the VQN4 stream router from a folder of files.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <wx/init.h>

#include "common/command_line.h"
#include "common/console_io.h"
#include "common/display_text.h"
#include "common/interruption.h"
#include "device/package_builder.h"

namespace {

const char* const kAbout =
    "Makes a VQN4 firmware package from the files of a folder.\n"
    "The folder may hold only folders and regular files: a symbolic link is refused, never\n"
    "followed, and so is a name the update would not take as it is (a control character, '#',\n"
    "':', a blank at the end, a path longer than a request can carry). The package is written\n"
    "beside its final name and renamed into place when whole, so a build that fails keeps an\n"
    "older package; a package name that is a symbolic link is written through to its target.";

// A number option within [-1, 0x7FFFFFFF]; absent leaves value as it is.
bool readNumber(const Arguments& arguments, const char* name, int& value)
{
    // An absent option is a success, which leaves the default of PackageBuildOptions in place.
    if (!arguments.has(name))
        return true;
    // Parsed into a wider type, so that the range is checked before the value is narrowed to int.
    // On failure value is untouched and the message is already printed.
    long long number = 0;
    if (!parseInteger(arguments.value(name), -1, 0x7FFFFFFFLL, &number)) {
        std::fprintf(stderr, "vqn4-pack: --%s is not a number from -1 to 2147483647\nTry 'vqn4-pack --help'.\n",
                     name);
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

// The closing pair of 2s demands both FOLDER and PACKAGE, which lets main() read words[0] and
// words[1] without a check. The option names are looked up again there as strings, so a name
// changed here must change there too.
const ProgramSyntax kSyntax = {
    "vqn4-pack",
    "[options] FOLDER PACKAGE",
    kAbout,
    {
        {"manifest", 'm', "FILE", "manifest to pack as it is (default: one listing the folder)"},
        {"description", 'd', "TEXT", "description shown before the update (at most 160 bytes)"},
        {"min", 0, "N", "lowest platform version the package suits (default 0)"},
        {"max", 0, "N", "highest platform version the package suits (default: no limit)"},
        {"device-type", 0, "N", "device type in the header (default 8, the stream router)"},
    },
    2,
    2,
};

std::string utf8(const wxString& text)
{
    // The buffer must outlive the copy made from it; taking its length keeps the text whole even
    // with a zero byte inside.
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

} // namespace

int main(int argc, char** argv)
{
    // Declared first, so the toolkit is shut down only after every later object of main() is gone.
    wxInitializer toolkit;
    if (!toolkit.IsOk()) {
        std::fprintf(stderr, "vqn4-pack: could not initialise the toolkit\n");
        return 2;
    }
    keepFileNameBytes();
    prepareStandardStreams();
    // Installed before the build starts, so that an interrupted build can be told from a failed
    // one below.
    installInterruptHandlers();
    // The arguments are bytes: a folder or package name that is not UTF-8 is used as given.
    Arguments arguments;
    const int status = parseProgramArguments(kSyntax, programArguments(argc, argv), &arguments, std::cout, std::cerr);
    // A status of zero or more is the exit code of a run that ends here; a negative one means go
    // on.
    if (status >= 0)
        return status;

    PackageBuildOptions options;
    options.sourceDirectory = arguments.words[0];
    options.outputPath = arguments.words[1];
    if (arguments.has("manifest"))
        options.manifestPath = arguments.value("manifest");
    if (arguments.has("description"))
        options.description = arguments.value("description");
    // The chain stops at the first bad number, so only one message is printed.
    if (!readNumber(arguments, "min", options.platformVerMin) ||
        !readNumber(arguments, "max", options.platformVerMax) ||
        !readNumber(arguments, "device-type", options.deviceType))
        return kExitUsageError;

    const PackageBuildResult result = buildPackage(options);
    if (!result.ok) {
        // Control characters are escaped because the error may quote a file name, which could
        // otherwise upset the terminal.
        std::fprintf(stderr, "vqn4-pack: %s\n", utf8(escapeControls(wxString::FromUTF8(result.error))).c_str());
        // An interrupted build exits as shells report a signal: SIGINT, number 2, gives 130. Other
        // failures give 1.
        return interruptionRequested() ? 128 + interruptionSignal() : 1;
    }
    std::printf("Packed %d file%s (%lld bytes) and the manifest into %s\n", result.memberCount,
                result.memberCount == 1 ? "" : "s", result.memberBytes,
                utf8(fileNameText(options.outputPath)).c_str());
    return 0;
}
