/*
 * Holds the settings of a configuration and moves them between memory and "key=value" text.
 * addItem fills two containers together: the map owns the items and answers lookups, the vector
 * gives the order for writing. Reading goes line by line through LineReader, finds the item by key
 * and lets it check and store its value, while messages gather and become the error list at the
 * end. Writing sends the header lines first, then the chosen items. The free functions at the end
 * reach a setting by key, so that callers need not handle a missing item.
 */
#include "config/config_pool.h"

#include <algorithm>
#include <deque>
#include <string>

#include <wx/log.h>

#include "common/line_reader.h"
#include "config/message_text.h"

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

// "Line <n>: <text>".
wxString lineMessage(int lineNumber, const wxString& text)
{
    return joinMessage({L"Line ", lineNumber, L": ", text});
}

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(ConfigurationPool, wxObject);

ConfigurationPool::~ConfigurationPool() = default;

bool ConfigurationPool::addItem(ConfigurationItem* item)
{
    // Ownership is taken before the test, so a refused duplicate is deleted on return and the
    // caller must not use its pointer after false. A null item is refused before its key is asked
    // for.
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
    // The toolkit's strings cannot be moved, only copied or swapped, and its array copies every
    // string it holds each time it grows: the messages (a file of bad lines has one for each) are
    // gathered where growing leaves them in place and swapped into the array of the right size.
    std::deque<wxString> messages;
    const ConfigPoolStatus status = readLines(input, messages);
    errors_.Clear();
    errors_.Alloc(messages.size());
    for (wxString& message : messages) {
        errors_.Add(wxString());
        errors_.Last().swap(message);
    }
    return status;
}

ConfigPoolStatus ConfigurationPool::readLines(wxInputStream& input, std::deque<wxString>& messages)
{
    const auto report = [&messages](wxString message) {
        messages.emplace_back();
        messages.back().swap(message);
    };
    int lineNumber = 0;
    int accepted = 0;
    LineReader::Limits limits;
    limits.longestLine = kMaxConfigLineBytes;
    limits.largestTotal = kMaxConfigBytes;
    LineReader reader(input, limits);
    // Lines are taken apart as bytes (one per character); only the key and the value become text,
    // in strings whose room serves every line.
    std::string line;
    wxString key;
    wxString value;
    while (!reader.atEnd()) {
        if (lineNumber >= kMaxInputLines) {
            report(L"Input file contains too many lines.");
            return ConfigPoolStatus::error;
        }
        const bool read = reader.readLineBytes(line);
        ++lineNumber;
        if (!read && reader.limit() != LineReader::Limit::none) {
            report(limitMessage(reader.limit(), lineNumber));
            return ConfigPoolStatus::error;
        }
        trimRightBytes(line);
        // The shortest line looked at is one like "a=1"; "a=" is passed over without a message.
        // The ';' test also skips what writeHeaderLines puts out.
        if (line.length() < 3 || line[0] == ';' || line[0] == '#')
            continue;

        const size_t equals = line.find('=');
        if (equals == 0) {
            report(lineMessage(lineNumber, L"Invalid line format."));
        } else {
            // Without '=' find gives npos, so the minimum is the line size and the whole line is
            // the key, with an empty value. Otherwise the first '=' splits: in "key=a=b" it is at
            // 3, and the value is the 3 bytes from index 4, "a=b".
            const size_t keyLength = std::min(equals, line.size());
            assignBytes(key, line.data(), keyLength);
            if (keyLength < line.size())
                assignBytes(value, line.data() + keyLength + 1, line.size() - keyLength - 1);
            else
                value.clear();
            ConfigurationItem* item = findItem(key);
            if (!item) {
                report(joinMessage({L"Line ", lineNumber, L": Unknown configuration key '", key, L"'."}));
            } else {
                const ConfigPoolStatus status = item->parseValue(value, true);
                if (status == ConfigPoolStatus::noError)
                    ++accepted;
                else if (status == ConfigPoolStatus::badValue || status == ConfigPoolStatus::rangeError)
                    report(lineMessage(lineNumber, item->getErrorText(status)));
            }
        }
    }
    if (reader.failed())
        return ConfigPoolStatus::streamError;
    if (!messages.empty())
        return ConfigPoolStatus::error;
    // The count is compared with the whole pool, so a text with one good line per active item
    // still gives incompleteRead when some items are inactive.
    return accepted == getItemCount() ? ConfigPoolStatus::noError : ConfigPoolStatus::incompleteRead;
}

bool ConfigurationPool::writeHeaderLines(wxOutputStream& output) const
{
    bool ok = true;
    for (const wxString& header : headerLines_) {
        const std::string line = ";" + textToBytes(header) + "\r\n";
        // Write stands left of && so that the later lines are still attempted after a failure.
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
        // A failed item does not end the loop: the rest are still tried, and each failure adds its
        // own message.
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
    // The active flags play no part here; `written` alone decides, so a const pool can be written
    // as if its flags were different.
    for (const ConfigurationItem* item : ordered_)
        if (written(*item))
            ok = item->writeToStream(output) != ConfigPoolStatus::streamError && ok;
    return ok;
}

int poolInt(const ConfigurationPool& pool, const wxString& key, int fallback)
{
    // Presetting the value makes the fallback cover an item that is not an integer too, because
    // its getValue leaves the argument unchanged.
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
    // The number is stored without the range check, so a value outside the limits, such as a blank
    // value of -1, can be set this way.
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
    // An inactive item can still be found, read and set; the flag matters when writeValuesToStream
    // picks its lines.
    if (ConfigurationItem* item = pool.findItem(key))
        item->setActive(active);
}
