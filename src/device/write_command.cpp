/*
 * Carries a configuration from the pool to the router in stages, each of which can end the
 * command: generate the three files, copy them into blocks, preview them, write them. What the
 * user sees is left to the front. Only a failure inside runWrite() counts as failed; each earlier
 * end returns stopped.
 */
#include "device/write_command.h"

#include <new>

#include <wx/mstream.h>

#include "common/app_globals.h"
#include "common/internal_errors.h"
#include "output/write_files.h"

namespace {

// A generated file copied out of its memory buffer into a block of its own; null when no block
// could be had.
std::unique_ptr<char[]> copyBlock(const wxMemoryOutputStream& buffer, long& length)
{
    length = static_cast<long>(buffer.GetLength());
    // At least one byte is allocated, so an empty file gives a valid block with length 0 and null
    // means only that memory ran out.
    std::unique_ptr<char[]> block(new (std::nothrow) char[length > 0 ? length : 1]);
    if (block && length > 0)
        buffer.CopyTo(block.get(), static_cast<size_t>(length));
    return block;
}

} // namespace

WriteCommandResult runWriteCommand(ConfigurationPool& pool, WriteCommandFront& front, const wxDateTime& now)
{
    wxMemoryOutputStream routerBuffer;
    wxMemoryOutputStream scriptBuffer;
    wxMemoryOutputStream metaBuffer;
    wxArrayString routeErrors;
    if (!writeConfigurationFiles(pool, routerBuffer, scriptBuffer, metaBuffer, &routeErrors, now)) {
        front.refuseRouteTable(routeErrors);
        return WriteCommandResult::stopped;
    }

    // Allocated in this order, each failure with its own code.
    WriteBlocks blocks;
    // The rows hold references into blocks, so the loop fills that structure directly.
    const struct {
        const wxMemoryOutputStream& buffer;
        std::unique_ptr<char[]>& block;
        long& length;
        InternalError error;
    } copies[] = {
        {metaBuffer, blocks.meta, blocks.metaLength, InternalError::metaConfigurationBlock},
        {routerBuffer, blocks.router, blocks.routerLength, InternalError::routerConfigurationBlock},
        {scriptBuffer, blocks.script, blocks.scriptLength, InternalError::driverScriptBlock},
    };
    for (const auto& copy : copies) {
        copy.block = copyBlock(copy.buffer, copy.length);
        if (!copy.block) {
            front.showInternalError(copy.error);
            return WriteCommandResult::stopped;
        }
    }

    // Outside engineering mode the test stops at its first half and acceptPreview() is not called.
    if (engineeringMode && !front.acceptPreview(blocks))
        return WriteCommandResult::stopped;
    return front.runWrite(blocks) ? WriteCommandResult::written : WriteCommandResult::failed;
}
