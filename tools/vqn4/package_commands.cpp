// The subcommands on firmware packages: create (the package builder) and check (the loader's
// checks, as the firmware window makes them before it offers Write, and the reading back of every
// file the update makes before its first request).

#include <climits>

#include "vqn4/commands.h"
#include "common/app_globals.h"
#include "common/display_text.h"
#include "device/firmware_package.h"
#include "device/package_builder.h"

namespace {

bool numberOption(Invocation& run, const char* name, int* value)
{
    if (!run.has(name))
        return true;
    long long number = 0;
    if (!parseInteger(run.arguments.value(name), -1, INT_MAX, &number)) {
        run.usageError(wxString::Format("--%s needs a whole number from -1 up", name));
        return false;
    }
    *value = static_cast<int>(number);
    return true;
}

} // namespace

int runPackageCreate(Invocation& run)
{
    PackageBuildOptions options;
    options.sourceDirectory = run.word(0);
    options.outputPath = run.word(1);
    options.manifestPath = run.arguments.value("manifest");
    options.description = run.arguments.value("description");
    if (!numberOption(run, "min", &options.platformVerMin) || !numberOption(run, "max", &options.platformVerMax) ||
        !numberOption(run, "device-type", &options.deviceType))
        return ExitStatus::usage;

    const PackageBuildResult result = buildPackage(options);
    if (!result.ok)
        return run.failure(wxString::FromUTF8(result.error));
    const bool shown =
        run.console.result(wxString::Format("Packed %d file%s (%lld bytes) and the manifest into %s\n",
                                            result.memberCount, result.memberCount == 1 ? "" : "s", result.memberBytes,
                                            fileNameText(options.outputPath)));
    return shown ? ExitStatus::success : ExitStatus::failure;
}

int runPackageCheck(Invocation& run)
{
    FirmwarePackage package;
    const PackageOutcome loaded = package.loadPackage(run.word(0));
    showPackageOutcome(run.console, loaded);
    if (!loaded.ok)
        return ExitStatus::failure;
    const PackageOutcome manifest = package.readManifest(engineeringMode);
    showPackageOutcome(run.console, manifest);
    if (!manifest.ok)
        return ExitStatus::failure;
    // What the update checks right before its first request, so that a package this accepts
    // updates completely or fails before anything is sent.
    const PackageOutcome verified = package.verifyFiles();
    showPackageOutcome(run.console, verified);
    if (!verified.ok)
        return ExitStatus::failure;

    wxString report;
    report << "Package File: " << package.packageName() << "\n"
           << "Description: " << package.description() << "\n"
           << "Platform versions: " << package.platformVerMin()
           << (package.platformVerMax() >= 0 ? wxString::Format(" to %d", package.platformVerMax())
                                             : wxString(" and later"))
           << "\n"
           << wxString::Format("Files: %d (%lld bytes)\n", package.fileCount(), package.totalBytes())
           << wxString::Format("Deletions: %d\n", package.deleteCount());
    return run.console.result(report) ? ExitStatus::success : ExitStatus::failure;
}
