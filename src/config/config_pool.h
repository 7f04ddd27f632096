#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include <wx/arrstr.h>
#include <wx/hashmap.h>
#include <wx/object.h>
#include <wx/stream.h>

#include "config/config_item.h"

// Bounds of a configuration read from outside (a file, a router): far above anything the pool
// writes (about 100 KB at the very most, lines of a few hundred bytes), far below what could
// strain memory or time.
constexpr std::size_t kMaxConfigLineBytes = 4096;
constexpr unsigned long long kMaxConfigBytes = 1024 * 1024;

// The typed, keyed configuration: owns its items, finds them by exact key, keeps their
// insertion order (the line order of files), and reads and writes them as meta-configuration
// text, collecting one message per problem.
class ConfigurationPool : public wxObject {
public:
    ConfigurationPool() = default;
    ~ConfigurationPool() override;

    // Takes ownership. A second item with a key already present is refused and deleted.
    bool addItem(ConfigurationItem* item);
    ConfigurationItem* findItem(const wxString& key) const;
    int getItemCount() const { return static_cast<int>(byKey_.size()); }
    const std::vector<ConfigurationItem*>& getItems() const { return ordered_; }

    void addHeaderLine(const wxString& text) { headerLines_.Add(text); }
    const wxArrayString& getHeaderLines() const { return headerLines_; }

    const wxArrayString& getErrors() const { return errors_; }
    void setUnmodified();

    // Reads "key=value" lines (CR LF, LF or lone CR ends, at most 1025 lines) into the items. A
    // line longer than kMaxConfigLineBytes or an input larger than kMaxConfigBytes ends the read
    // there with an error, like too many lines.
    ConfigPoolStatus readValuesFromStream(wxInputStream& input);
    // Writes the header comment lines and every active item, in pool order, with CR LF.
    ConfigPoolStatus writeValuesToStream(wxOutputStream& output);
    // The same text with the items `written` picks instead of the active ones, leaving the pool
    // as it is (its error list too); false when the stream failed.
    bool writeItemsToStream(wxOutputStream& output,
                            const std::function<bool(const ConfigurationItem&)>& written) const;

private:
    ConfigPoolStatus readLines(wxInputStream& input, std::deque<wxString>& messages);
    bool writeHeaderLines(wxOutputStream& output) const;

    std::unordered_map<wxString, std::unique_ptr<ConfigurationItem>, wxStringHash, wxStringEqual> byKey_;
    std::vector<ConfigurationItem*> ordered_;
    wxArrayString errors_;
    wxArrayString headerLines_;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ConfigurationPool);
};

// Typed lookups that tolerate a missing key: reads give the fallback, writes do nothing.
int poolInt(const ConfigurationPool& pool, const wxString& key, int fallback = 0);
wxString poolText(const ConfigurationPool& pool, const wxString& key);
void setPoolInt(ConfigurationPool& pool, const wxString& key, int value);
void setPoolText(ConfigurationPool& pool, const wxString& key, const wxString& value);
void setPoolActive(ConfigurationPool& pool, const wxString& key, bool active);
