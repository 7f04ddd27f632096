#pragma once

#include <memory>

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/string.h>

#include "common/internal_errors.h"
#include "config/config_pool.h"

// The three files of a configuration write, each in a block of its own, as the write procedure
// takes them.
struct WriteBlocks {
    std::unique_ptr<char[]> meta;
    std::unique_ptr<char[]> router;
    std::unique_ptr<char[]> script;
    long metaLength = 0;
    long routerLength = 0;
    long scriptLength = 0;
};

// What the window and the command line each show their own way while the Write command runs.
class WriteCommandFront {
public:
    virtual ~WriteCommandFront() = default;

    // The route table does not compile (its messages): the command stops.
    virtual void refuseRouteTable(const wxArrayString& errors) = 0;
    // A block could not be had (one error per file): the command stops.
    virtual void showInternalError(InternalError error) = 0;
    // In engineering mode the files are shown before anything is sent; false stops the command.
    virtual bool acceptPreview(const WriteBlocks& blocks) = 0;
    // Runs the write procedure over the blocks to its end; true when the router took them all.
    virtual bool runWrite(const WriteBlocks& blocks) = 0;
};

enum class WriteCommandResult {
    stopped, // before the router was asked anything: route table, memory, preview
    failed,  // the write ran and did not complete
    written,
};

// The Write command once the configuration is in the pool: the three files generated (the
// checksum stamped into the pool on the way), copied into blocks, previewed in engineering mode,
// then written by the front's procedure. The blocks live until the procedure has ended.
WriteCommandResult runWriteCommand(ConfigurationPool& pool, WriteCommandFront& front,
                                   const wxDateTime& now = wxDateTime::Now());
