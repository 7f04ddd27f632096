/*
 * Puts a finished read through three tests in turn, and the first that fails ends the decision
 * with the identity not yet stored. A question is asked only when its test finds something, so one
 * read may bring none, one or both. The pool changes only after the last test.
 */
#include "device/read_acceptance.h"

#include <wx/log.h>

#include "common/internal_errors.h"
#include "common/line_reader.h"
#include "config/config_schema.h"
#include "device/read_procedure.h"

const wxString kReadChecksumDetail = "Continue Anyway?";
const wxString kReadItemsInErrorCaption = "Internal Error # " + internalErrorCode(InternalError::readItemsInError);
const wxString kReadItemsInErrorQuestion = "The configuration in the device appears to be invalid.\n"
                                           "(Internal error # " + internalErrorCode(InternalError::readItemsInError) +
                                           ")\n\n"
                                           "WARNING: The configuration items in error will be reset\n"
                                           "to their default values.\n\n"
                                           "Do still you wish to continue reading the device?";

bool acceptReadConfiguration(ConfigurationPool& pool, const ReadProcedure& read, ReadQuestions& questions)
{
    const wxArrayString& errors = pool.getErrors();
    if (read.configNotRead())
        return false;

    // Blanks at the end do not count, but the rest is compared as text, so the stored value must
    // be written just as formatChecksum writes it.
    const wxString stored = trimRight(poolText(pool, ConfigKey::CheckSum));
    if (!stored.empty()) {
        const wxString calculated = formatChecksum(computeConfigurationChecksum(pool));
        if (calculated != stored) {
            wxLogDebug("Bad config data. calc'd_chksum=%s, file_chksum=%s", calculated, stored);
            if (!questions.keepDespiteChecksum())
                return false;
        }
    }

    if (read.itemsInError() && !questions.keepItemsInError(errors))
        return false;

    setPoolText(pool, ConfigKey::FirmwareVersion, read.firmwareVersion());
    setPoolText(pool, ConfigKey::Serial, read.serialNumber());
    setPoolInt(pool, ConfigKey::ChannelCount, static_cast<int>(read.channelCount()));
    // This comes after the three setters, so that storing the identity does not leave the pool
    // marked as modified.
    pool.setUnmodified();
    return true;
}
