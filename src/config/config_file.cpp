/*
 * Moves a configuration between a pool and a file or stream. The path form of loading only opens
 * and measures the file, then hands it to the stream form, which resets the pool, reads it and
 * compares checksums. Saving runs the other way: the checksum is stamped, the text goes into an
 * AtomicFile, and the commit comes last.
 */
#include "config/config_file.h"

#include <wx/file.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include "common/atomic_file.h"
#include "common/display_text.h"
#include "common/input_file.h"

#include "config/config_schema.h"

const wxString kCorruptFileCaption = "Configuration File Corrupt";
const wxString kCorruptFileText = "The file is corrupt and cannot be loaded.";
const wxString kFileErrorsCaption = "File Read Error";
const wxString kFileErrorsQuestion = "The configuration file contains errors.\n"
                                     "If you wish to load this file anyway, the parameters\n"
                                     "in error will be corrected by using their default values.\n"
                                     "\n"
                                     "Do you still wish to load this file?";
const wxString kConfigSaveFailedCaption = "Write Error";
const wxString kConfigSaveFailedText =
    "An error occured while saving configuration.\nPlease check that the file is writable.";
const wxString kConfigFileRefusedCaption = "Cannot Open File";

ConfigFileLoad loadConfigurationFile(ConfigurationPool& pool, wxInputStream& input)
{
    ConfigFileLoad load;
    resetToDefaults(pool, false);
    {
        wxLogNull quiet; // a failing read is reported through the status
        load.status = pool.readValuesFromStream(input);
    }
    load.errors = pool.getErrors();
    // Items in error hold defaults, so a checksum over them would say nothing about the file.
    // Leaving here keeps checksumCompared false and thus isCorrupt() false. An incomplete read
    // does not count as items in error and is still compared.
    if (load.hasItemsInError())
        return load;

    load.checksumCompared = true;
    load.calculated = formatChecksum(computeConfigurationChecksum(pool));
    load.stored = poolText(pool, ConfigKey::CheckSum);
    if (load.isCorrupt())
        wxLogDebug("Bad file. calc'd_chksum=%s, file_chksum=%s", load.calculated, load.stored);
    return load;
}

ConfigFileLoad loadConfigurationFile(ConfigurationPool& pool, const std::string& path)
{
    ConfigFileLoad load;
    wxFile file;
    long long size = 0;
    if (!openRegularFile(path, &file, &size, &load.fileProblem, &load.notOpened))
        return load;
    // A file of exactly kMaxConfigBytes is accepted.
    if (static_cast<unsigned long long>(size) > kMaxConfigBytes) {
        load.fileProblem = wxString::Format("%s is not a configuration file: it holds %lld bytes, more than the "
                                            "%llu a configuration may have",
                                            fileNameText(path), size, kMaxConfigBytes);
        return load;
    }
    // The stream reads through the file already opened and measured, and does not own it, so file
    // must outlive input.
    wxFileInputStream input(file);
    return loadConfigurationFile(pool, input);
}

ConfigPoolStatus writeConfiguration(ConfigurationPool& pool, wxOutputStream& output)
{
    // The checksum is itself one of the lines written, so it has to be set before the pool goes
    // out.
    stampChecksum(pool);
    return pool.writeValuesToStream(output);
}

ConfigFileSave saveConfigurationFile(ConfigurationPool& pool, const std::string& path, wxString* reason)
{
    AtomicFile file(path);
    if (!file.open()) {
        wxLogDebug("Could not open file for output");
        if (reason)
            *reason = file.error();
        return ConfigFileSave::notOpened;
    }
    AtomicFileOutputStream output(file);
    // The commit is tried only after a complete write; otherwise the new text never takes the
    // place of the old file.
    if (writeConfiguration(pool, output) == ConfigPoolStatus::noError && file.commit())
        return ConfigFileSave::saved;
    if (reason)
        *reason = file.error();
    return ConfigFileSave::writeFailed;
}
