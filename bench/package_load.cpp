// Loads a firmware package as the update dialog does before it shows (check, unmask into the
// temporary archive, first pass over the manifest) and reports the outcome. Timed against cp by
// package_load_vs_cp.sh.
#include <cstdio>

#include <wx/init.h>

#include "device/firmware_package.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: package_load PACKAGE.vpk\n");
        return 2;
    }
    wxInitializer toolkit;
    FirmwarePackage package;
    PackageOutcome outcome = package.loadPackage(argv[1]);
    if (outcome.ok)
        outcome = package.readManifest(false);
    if (!outcome.ok) {
        std::fprintf(stderr, "%s%s\n", outcome.logText.utf8_str().data(), outcome.boxMessage.utf8_str().data());
        return 1;
    }
    return 0;
}
