#pragma once

#include <string>

#include <wx/arrstr.h>
#include <wx/stream.h>
#include <wx/string.h>

#include "config/config_pool.h"

// Configuration files (".mtb") in and out of the pool, as the Open and Save commands and the
// command-line front move them.

// What reading a configuration file found.
struct ConfigFileLoad {
    // Set when the file was not read at all (the pool is then untouched): a sentence naming the
    // file and why ("x is a directory, not a file", "cannot open x: Permission denied").
    wxString fileProblem;
    // The system refused to open the file (missing, permissions), as opposed to a path that is no
    // file or a file too large to be a configuration.
    bool notOpened = false;
    ConfigPoolStatus status = ConfigPoolStatus::noError;
    // The pool's messages ("Line %d: ..."), as the read left them.
    wxArrayString errors;
    // Only a file read without errors has its checksum compared.
    bool checksumCompared = false;
    wxString calculated; // from the values read, "%04x"
    wxString stored;     // the file's "CheckSum" value

    bool wasRead() const { return fileProblem.empty(); }
    bool hasItemsInError() const { return status != ConfigPoolStatus::noError && status != ConfigPoolStatus::incompleteRead; }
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

// The same for a file named by its path (bytes, as the system knows it). Only a regular file of
// at most kMaxConfigBytes is read, and looking at it never blocks; anything else is not read and
// fileProblem tells why.
ConfigFileLoad loadConfigurationFile(ConfigurationPool& pool, const std::string& path);

enum class ConfigFileSave {
    saved,
    notOpened,   // the file could not be created; nothing changed
    writeFailed, // the pool's first error tells why; the old file, if any, is untouched
};

// Writes the configuration as a file holds it: the checksum stamped (stampChecksum), then the
// pool's text. Saving a file and writing to a router both go through here.
ConfigPoolStatus writeConfiguration(ConfigurationPool& pool, wxOutputStream& output);

// Writes the configuration (writeConfiguration) in one step (AtomicFile): the path always names
// the whole old file or the whole new one, a failed save (full disk, lost connection, a killed
// program) leaves the old file as it was, and a symbolic link is saved through. *reason, when
// given, gets the system's reason of a failure, naming the file.
ConfigFileSave saveConfigurationFile(ConfigurationPool& pool, const std::string& path, wxString* reason = nullptr);

// What the Open command says about a file it refuses, and asks about a file with items in error.
extern const wxString kCorruptFileCaption;
extern const wxString kCorruptFileText;
extern const wxString kFileErrorsCaption;
extern const wxString kFileErrorsQuestion;
// What Save says when the file could not be written whole: the caption, and the message when
// the pool has none of its own.
extern const wxString kConfigSaveFailedCaption;
extern const wxString kConfigSaveFailedText;
// The caption of the box about a file Open does not read (not a file, too large).
extern const wxString kConfigFileRefusedCaption;
