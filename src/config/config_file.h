#pragma once

#include <wx/arrstr.h>
#include <wx/stream.h>
#include <wx/string.h>

#include "config/config_pool.h"

// Configuration files (".mtb") in and out of the pool, as the Open and Save commands and the
// command-line front move them.

// What reading a configuration file found.
struct ConfigFileLoad {
    ConfigPoolStatus status = cpstatNO_ERROR;
    // The pool's messages ("Line %d: ..."), taken before the checksum computation clears them.
    wxArrayString errors;
    // Only a file read without errors has its checksum compared.
    bool checksumCompared = false;
    wxString calculated; // from the values read, "%04x"
    wxString stored;     // the file's "CheckSum" value

    bool hasItemsInError() const { return status != cpstatNO_ERROR && status != cpstatINCOMPLETE_READ; }
    bool isCorrupt() const { return checksumCompared && calculated != stored; }
    // Open takes such a file without a word.
    bool loadsSilently() const { return !hasItemsInError() && !isCorrupt(); }
};

// Resets the pool to its defaults and reads the file's lines into it, so items in error and
// items the file lacks keep their defaults. A file read without errors then has its checksum,
// computed from the values read, compared with its "CheckSum" line: reordered lines, comments and
// trailing blanks do not matter, any changed value does. The pool keeps what was read either way;
// whether it stays is the caller's decision.
ConfigFileLoad loadConfigurationFile(ConfigurationPool& pool, wxInputStream& input);

enum class ConfigFileSave {
    saved,
    notOpened,   // the file could not be created; nothing changed
    writeFailed, // the pool's first error tells why; the old file, if any, is untouched
};

// Writes the pool as it stands (the caller stores the checksum first). The new file is written
// beside the old one and renamed over it only when every line was written, so a failed save (full
// disk, lost connection) leaves the old file as it was.
ConfigFileSave saveConfigurationFile(ConfigurationPool& pool, const wxString& path);

// What the Open command says about a file it refuses, and asks about a file with items in error.
extern const wxString kCorruptFileCaption;
extern const wxString kCorruptFileText;
extern const wxString kFileErrorsCaption;
extern const wxString kFileErrorsQuestion;
// What Save says when the file could not be written whole: the caption, and the message when
// the pool has none of its own.
extern const wxString kConfigSaveFailedCaption;
extern const wxString kConfigSaveFailedText;
