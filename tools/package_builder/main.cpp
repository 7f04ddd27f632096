// vqn4-pack: makes a firmware package (".vpk") for the VQN4 stream router from a folder of files.
#include <cstdio>

#include <wx/cmdline.h>
#include <wx/init.h>

#include "device/package_builder.h"

namespace {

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

} // namespace

int main(int argc, char** argv)
{
    wxInitializer toolkit;
    if (!toolkit.IsOk()) {
        std::fprintf(stderr, "vqn4-pack: could not initialise the toolkit\n");
        return 2;
    }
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
    wxCmdLineParser parser(switches, argc, argv);
    parser.SetLogo("Makes a VQN4 firmware package from the files of a folder.");
    const int parsed = parser.Parse();
    if (parsed != 0)
        return parsed < 0 ? 0 : 2;

    PackageBuildOptions options;
    options.sourceDirectory = std::string(parser.GetParam(0).fn_str());
    options.outputPath = std::string(parser.GetParam(1).fn_str());
    wxString text;
    if (parser.Found("manifest", &text))
        options.manifestPath = std::string(text.fn_str());
    if (parser.Found("description", &text))
        options.description = std::string(text.mb_str());
    if (!readNumber(parser, "min", options.platformVerMin) || !readNumber(parser, "max", options.platformVerMax) ||
        !readNumber(parser, "device-type", options.deviceType))
        return 2;

    const PackageBuildResult result = buildPackage(options);
    if (!result.ok) {
        std::fprintf(stderr, "vqn4-pack: %s\n", result.error.c_str());
        return 1;
    }
    std::printf("Packed %d file%s (%lld bytes) and the manifest into %s\n", result.memberCount,
                result.memberCount == 1 ? "" : "s", result.memberBytes, options.outputPath.string().c_str());
    return 0;
}
