/*
 * Keeps one constant table that ties an internal error to its code, meaning and origin, and
 * answers from it. internalErrorCode searches the table by error, and memoryShortText takes the
 * code for its message from that search. internalErrorTable hands out the same rows, so a listing
 * and a message show the same code.
 */
#include "common/internal_errors.h"

namespace {

// Nothing ties the enum to these rows at compile time: a new InternalError needs its row added by
// hand. The search compares the error field and not the position, so moving a row changes only
// what internalErrorTable lists.
constexpr InternalErrorEntry kInternalErrors[] = {
    {InternalError::readItemsInError, "mc001", "the configuration read from a router has items in error",
     "device/read_acceptance: the question whether to keep reading"},
    {InternalError::routerConfigurationBlock, "mc002", "no memory block for the router configuration file",
     "device/write_command"},
    {InternalError::driverScriptBlock, "mc003", "no memory block for the driver script", "device/write_command"},
    {InternalError::metaConfigurationBlock, "mc004", "no memory block for the meta-configuration",
     "device/write_command"},
    {InternalError::streamRangeUnreadable, "rc001", "an end of a source stream range is digits that do not convert",
     "routing/route_compiler"},
    {InternalError::singleNumberUnreadable, "rc002",
     "a single source stream or destination channel is digits that do not convert", "routing/route_compiler"},
    {InternalError::destinationRangeUnreadable, "rc003",
     "an end of a destination channel range is digits that do not convert", "routing/route_compiler"},
    {InternalError::readDataUncollected, "rd001", "the file read from the router could not be collected",
     "device/read_procedure"},
    {InternalError::readCheckBufferMissing, "rd002", "no memory for the check of the file read from the router",
     "device/read_procedure"},
    {InternalError::writeStreamMissing, "wd001", "an input stream of a file to write could not be made",
     "device/write_procedure"},
    {InternalError::packageUnreadable, "fu001",
     "the package's archive, its manifest or a member it names cannot be read",
     "device/firmware_manifest, device/firmware_procedure"},
    {InternalError::packageWithoutBytes, "fu002", "the manifest names no archive member with any bytes",
     "device/firmware_manifest"},
    {InternalError::manifestLineRefused, "fu003", "a manifest line the update cannot carry out",
     "device/firmware_manifest"},
    {InternalError::manifestVersionsMissing, "fu004",
     "\"##ManifestFormat=\" missing or below 1, or \"##PlatformVerMin=\" missing or below 0",
     "device/firmware_manifest"},
};

} // namespace

// The rows have static storage: the caller must not free them, and the pointer stays good while
// the program runs. The count follows the array's size, so a new row needs no change here.
const InternalErrorEntry* internalErrorTable(std::size_t* count)
{
    *count = sizeof kInternalErrors / sizeof kInternalErrors[0];
    return kInternalErrors;
}

wxString internalErrorCode(InternalError error)
{
    for (const InternalErrorEntry& entry : kInternalErrors) {
        if (entry.error == error)
            return entry.code;
    }
    // Reached only for an error without a row, so a message still gets a code of the usual length.
    return "??000";
}

// The text is joined directly after doing, which therefore brings its own line break. With
// readCheckBufferMissing the last line reads "(Internal error # rd002)".
wxString memoryShortText(const wxString& doing, InternalError error)
{
    return doing + "This may indicate a lack of available memory\n(Internal error # " + internalErrorCode(error) + ")";
}
