// vqn4-pack: makes a firmware package (".vpk") for the VQN4 stream router from a folder of files.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <wx/cmdline.h>
#include <wx/init.h>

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

extern "C" void onInterrupt(int signalNumber)
{
    requestInterruption(signalNumber);
}

// Ctrl+C and SIGTERM end the build at its next block, with the temporary file removed.
void installInterruptHandlers()
{
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool readNumber(const wxCmdLineParser& parser, const char* name, int& value)
{
    long number = 0;
    if (!parser.Found(name, &number))
        return true;
    if (number < -1 || number > 0x7FFFFFFFL) {
        std::fprintf(stderr, "vqn4-pack: --%s is out of range\n", name);
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

std::string utf8(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer toolkit;
    if (!toolkit.IsOk()) {
        std::fprintf(stderr, "vqn4-pack: could not initialise the toolkit\n");
        return 2;
    }
    keepFileNameBytes();
    installInterruptHandlers();
    const wxCmdLineEntryDesc switches[] = {
        {wxCMD_LINE_SWITCH, "h", "help", "show this help message", wxCMD_LINE_VAL_NONE, wxCMD_LINE_OPTION_HELP},
        {wxCMD_LINE_OPTION, "m", "manifest", "manifest to pack as it is (default: one listing the folder)",
         wxCMD_LINE_VAL_STRING, 0},
        {wxCMD_LINE_OPTION, "d", "description", "description shown before the update (at most 160 bytes)",
         wxCMD_LINE_VAL_STRING, 0},
        {wxCMD_LINE_OPTION, nullptr, "min", "lowest platform version the package suits (default 0)",
         wxCMD_LINE_VAL_NUMBER, 0},
        {wxCMD_LINE_OPTION, nullptr, "max", "highest platform version the package suits (default: no limit)",
         wxCMD_LINE_VAL_NUMBER, 0},
        {wxCMD_LINE_OPTION, nullptr, "device-type", "device type in the header (default 8, the stream router)",
         wxCMD_LINE_VAL_NUMBER, 0},
        {wxCMD_LINE_PARAM, nullptr, nullptr, "folder", wxCMD_LINE_VAL_STRING, 0},
        {wxCMD_LINE_PARAM, nullptr, nullptr, "package.vpk", wxCMD_LINE_VAL_STRING, 0},
        {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
    };
    // The arguments through the file-name converter, which keeps every byte: names that are not
    // UTF-8 come back from the parser as they were given.
    std::vector<wxString> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(fileNameString(argv[i]));
    std::vector<wxChar*> pointers;
    for (wxString& argument : arguments)
        pointers.push_back(const_cast<wxChar*>(argument.wc_str()));
    wxCmdLineParser parser(switches, argc, pointers.data());
    parser.SetLogo(kAbout);
    const int parsed = parser.Parse();
    if (parsed != 0)
        return parsed < 0 ? 0 : 2;

    PackageBuildOptions options;
    options.sourceDirectory = fileNameBytes(parser.GetParam(0));
    options.outputPath = fileNameBytes(parser.GetParam(1));
    wxString text;
    if (parser.Found("manifest", &text))
        options.manifestPath = fileNameBytes(text);
    if (parser.Found("description", &text))
        options.description = fileNameBytes(text);
    if (!readNumber(parser, "min", options.platformVerMin) || !readNumber(parser, "max", options.platformVerMax) ||
        !readNumber(parser, "device-type", options.deviceType))
        return 2;

    const PackageBuildResult result = buildPackage(options);
    if (!result.ok) {
        std::fprintf(stderr, "vqn4-pack: %s\n", utf8(escapeControls(wxString::FromUTF8(result.error))).c_str());
        return interruptionRequested() ? 128 + interruptionSignal() : 1;
    }
    std::printf("Packed %d file%s (%lld bytes) and the manifest into %s\n", result.memberCount,
                result.memberCount == 1 ? "" : "s", result.memberBytes,
                utf8(fileNameText(options.outputPath.string())).c_str());
    return 0;
}
