// Writes the hostile packages that bench/hostile_inputs.sh times the program on, as streams (never
// held whole): bomb.vpk, whose manifest is one line of a gigabyte deflated to almost nothing, and
// many.vpk, an archive of 65,000 files that its manifest names one by one.
#include <cstdio>
#include <string>

#include <wx/init.h>
#include <wx/zipstrm.h>

#include "support/package_bytes.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_hostile_packages FOLDER\n");
        return 2;
    }
    wxInitializer toolkit;
    const std::string folder = argv[1];
    const auto many = [](wxZipOutputStream& zip) { return fillManyMembers(zip, 65000); };
    if (!writePackageStreaming(folder + "/bomb.vpk", fillGigabyteLineManifest, 9) ||
        !writePackageStreaming(folder + "/many.vpk", many)) {
        std::fprintf(stderr, "could not write the packages into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
