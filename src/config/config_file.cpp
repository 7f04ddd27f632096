#include "config/config_file.h"

#include <wx/log.h>
#include <wx/wfstream.h>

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

ConfigFileLoad loadConfigurationFile(ConfigurationPool& pool, wxInputStream& input)
{
    ConfigFileLoad load;
    resetToDefaults(pool, false);
    {
        wxLogNull quiet; // a failing read is reported through the status
        load.status = pool.readValuesFromStream(input);
    }
    load.errors = pool.getErrors();
    if (load.hasItemsInError())
        return load;

    load.checksumCompared = true;
    load.calculated = formatChecksum(computeConfigurationChecksum(pool));
    load.stored = poolText(pool, ConfigKey::CheckSum);
    if (load.isCorrupt())
        wxLogDebug("Bad file. calc'd_chksum=%s, file_chksum=%s", load.calculated, load.stored);
    return load;
}

ConfigFileSave saveConfigurationFile(ConfigurationPool& pool, const wxString& path)
{
    bool opened = false;
    bool saved = false;
    {
        wxLogNull quiet; // the result tells what went wrong
        wxTempFileOutputStream output(path);
        opened = output.IsOk();
        if (opened) {
            saved = pool.writeValuesToStream(output) == cpstatNO_ERROR && output.Commit();
            if (!saved)
                output.Discard();
        }
    }
    if (!opened) {
        wxLogDebug("Could not open file for output");
        return ConfigFileSave::notOpened;
    }
    return saved ? ConfigFileSave::saved : ConfigFileSave::writeFailed;
}
