/*
 * Splits the router's identification answer into fields and judges whether they suffice for a
 * given procedure. Parsing never refuses anything: it records for each number whether it was there
 * and whether it converted, and the two isWellFormed tests draw their different conclusions from
 * those flags. A separate check asks the configuration pool whether an identity text could be
 * stored.
 */
#include "device/device_info.h"

#include <wx/tokenzr.h>

#include "common/display_text.h"
#include "config/config_pool.h"
#include "device/device_procedure.h"

namespace {

bool convertField(const wxString& field, long& value)
{
    long number = 0;
    // Converts into a local, so a failed field leaves the caller's -1 untouched. Base 10 is
    // explicit: "010" is 10, not octal.
    if (!field.ToLong(&number, 10))
        return false;
    value = number;
    return true;
}

} // namespace

bool DeviceInfo::isWellFormedForConfiguration() const
{
    return !serial.empty() && channelsPresent && platformPresent && channelsConverted && platformConverted &&
           channels != -1 && platform != -1;
}

bool DeviceInfo::isWellFormedForFirmware() const
{
    // A number that is present but malformed is refused here, whereas an absent one goes on to the
    // tests below.
    if ((channelsPresent && !channelsConverted) || (platformPresent && !platformConverted))
        return false;
    if (channels == -1)
        return false;
    // "A1;4" passes with platform -1 because it has a serial number; ";4" does not.
    return !(platform == -1 && serial.empty());
}

DeviceInfo parseDeviceInfo(const ConfigMessage& answer)
{
    DeviceInfo info;
    if (answer.getPayloadLength() > 0)
        info.status = answer.getPayloadByte(0);
    // Text starts after the status byte. "A1;;2" makes the channels present but unconverted, while
    // "A1;4;" leaves the platform absent, since an empty field at the very end yields no token.
    wxStringTokenizer fields(payloadText(answer, 1), ";");
    if (fields.HasMoreTokens())
        info.serial = fields.GetNextToken();
    if (fields.HasMoreTokens()) {
        info.channelsPresent = true;
        info.channelsConverted = convertField(fields.GetNextToken(), info.channels);
    }
    if (fields.HasMoreTokens()) {
        info.platformPresent = true;
        info.platformConverted = convertField(fields.GetNextToken(), info.platform);
    }
    return info;
}

wxString identityProblem(const ConfigurationPool& pool, const wxString& key, const wxString& value)
{
    ConfigurationItem* item = pool.findItem(key);
    // A key without an item has nothing to refuse the value, so no problem is reported.
    if (!item)
        return wxString();
    if (escapeControls(value, false) != value)
        return item->getDescription() + " \"" + escapeControls(value, false) + "\" holds a control character";
    const ConfigPoolStatus status = item->parseValue(value, false);
    if (status == ConfigPoolStatus::noError)
        return wxString();
    wxString reason = item->getErrorText(status);
    // Error texts may span several lines; the reason is returned as one.
    reason.Replace("\n", " ");
    return reason;
}
