#include "config/config_pool.h"

#include <wx/log.h>

#include "common/line_reader.h"

namespace {
// Lines taken from one input, comments and empty lines included.
constexpr int kMaxInputLines = 1025;

wxString limitMessage(LineReader::Limit limit, int lineNumber)
{
    if (limit == LineReader::Limit::longLine)
        return wxString::Format("Line %d: Line is longer than %d characters.", lineNumber,
                                static_cast<int>(kMaxConfigLineBytes));
    return wxString::Format("Input file is larger than %llu bytes.", kMaxConfigBytes);
}
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(ConfigurationPool, wxObject);

ConfigurationPool::~ConfigurationPool() = default;

bool ConfigurationPool::addItem(ConfigurationItem* item)
{
    std::unique_ptr<ConfigurationItem> owned(item);
    if (!item || byKey_.count(item->getKey()) != 0) {
        wxLogDebug("ConfigurationPool::addItem(): key '%s' is already in the pool", item ? item->getKey() : wxString());
        return false;
    }
    ordered_.push_back(item);
    byKey_.emplace(item->getKey(), std::move(owned));
    return true;
}

ConfigurationItem* ConfigurationPool::findItem(const wxString& key) const
{
    const auto found = byKey_.find(key);
    return found == byKey_.end() ? nullptr : found->second.get();
}

void ConfigurationPool::setUnmodified()
{
    for (ConfigurationItem* item : ordered_)
        item->setUnmodified();
}

ConfigPoolStatus ConfigurationPool::readValuesFromStream(wxInputStream& input)
{
    errors_.Clear();
    int lineNumber = 0;
    int accepted = 0;
    LineReader::Limits limits;
    limits.longestLine = kMaxConfigLineBytes;
    limits.largestTotal = kMaxConfigBytes;
    LineReader reader(input, limits);
    wxString line;
    while (!reader.atEnd()) {
        if (lineNumber >= kMaxInputLines) {
            errors_.Add("Input file contains too many lines.");
            return ConfigPoolStatus::error;
        }
        const bool read = reader.readLine(line);
        ++lineNumber;
        if (!read && reader.limit() != LineReader::Limit::none) {
            errors_.Add(limitMessage(reader.limit(), lineNumber));
            return ConfigPoolStatus::error;
        }
        line = trimRight(line);
        if (line.length() < 3 || line[0] == ';' || line[0] == '#')
            continue;

        wxString message;
        const size_t equals = line.find('=');
        if (equals == 0) {
            message = wxString::Format("Line %d: Invalid line format.", lineNumber);
        } else {
            const wxString key = equals == wxString::npos ? line : line.Left(equals);
            const wxString value = equals == wxString::npos ? wxString() : line.Mid(equals + 1);
            ConfigurationItem* item = findItem(key);
            if (!item) {
                message = wxString::Format("Line %d: Unknown configuration key '%s'.", lineNumber, key);
            } else {
                const ConfigPoolStatus status = item->parseValue(value, true);
                if (status == ConfigPoolStatus::noError)
                    ++accepted;
                else if (status == ConfigPoolStatus::badValue || status == ConfigPoolStatus::rangeError)
                    message = wxString::Format("Line %d: %s", lineNumber, item->getErrorText(status));
            }
        }
        if (!message.empty())
            errors_.Add(message);
    }
    if (reader.failed())
        return ConfigPoolStatus::streamError;
    if (!errors_.IsEmpty())
        return ConfigPoolStatus::error;
    return accepted == getItemCount() ? ConfigPoolStatus::noError : ConfigPoolStatus::incompleteRead;
}

bool ConfigurationPool::writeHeaderLines(wxOutputStream& output) const
{
    bool ok = true;
    for (const wxString& header : headerLines_) {
        const std::string line = ";" + textToBytes(header) + "\r\n";
        ok = output.Write(line.data(), line.size()).IsOk() && ok;
    }
    return ok;
}

ConfigPoolStatus ConfigurationPool::writeValuesToStream(wxOutputStream& output)
{
    errors_.Clear();
    writeHeaderLines(output);
    ConfigPoolStatus result = ConfigPoolStatus::noError;
    for (ConfigurationItem* item : ordered_) {
        if (!item->isActive())
            continue;
        if (item->writeToStream(output) == ConfigPoolStatus::streamError) {
            errors_.Add("An error occured while saving configuration.\nPlease check that the file is writable.");
            result = ConfigPoolStatus::streamError;
        }
    }
    return result;
}

bool ConfigurationPool::writeItemsToStream(wxOutputStream& output,
                                           const std::function<bool(const ConfigurationItem&)>& written) const
{
    bool ok = writeHeaderLines(output);
    for (const ConfigurationItem* item : ordered_)
        if (written(*item))
            ok = item->writeToStream(output) != ConfigPoolStatus::streamError && ok;
    return ok;
}

int poolInt(const ConfigurationPool& pool, const wxString& key, int fallback)
{
    int value = fallback;
    if (const ConfigurationItem* item = pool.findItem(key))
        item->getValue(value);
    return value;
}

wxString poolText(const ConfigurationPool& pool, const wxString& key)
{
    wxString value;
    if (const ConfigurationItem* item = pool.findItem(key))
        item->getValue(value);
    return value;
}

void setPoolInt(ConfigurationPool& pool, const wxString& key, int value)
{
    if (ConfigurationItem* item = pool.findItem(key))
        item->setValue(value);
}

void setPoolText(ConfigurationPool& pool, const wxString& key, const wxString& value)
{
    if (ConfigurationItem* item = pool.findItem(key))
        item->setValue(value);
}

void setPoolActive(ConfigurationPool& pool, const wxString& key, bool active)
{
    if (ConfigurationItem* item = pool.findItem(key))
        item->setActive(active);
}
