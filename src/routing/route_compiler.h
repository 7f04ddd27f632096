#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/stream.h>
#include <wx/string.h>

#include "config/config_schema.h"

// One route as the user enters it: one row of the route table.
struct RouteRecord {
    bool enabled = false;            // a disabled route is kept but never compiled
    int sourceChannel = 0;           // 1-based
    wxString sourceStreams;          // e.g. "0-3,7"
    wxString destinationChannels;    // e.g. "2,4-5"
    wxString notes;                  // free text, never interpreted
};

// One compiled forwarding rule.
struct RouteEntry {
    int routeIndex = 0;              // 0-based position of the route that produced it
    int sourceChannel = 0;           // 1..6
    int stream = 0;                  // 0..255
    int destinationChannel = 0;      // 1..ChannelCount
};

// The cell texts of one row of the route setup grid, column by column. The grid dialog copies
// its cells into these; the compiler does all the checking.
struct RouteGridRow {
    wxString enabled;                // "1" when enabled
    wxString sourceChannel;          // a channel number, or "select" on a new row
    wxString sourceStreams;
    wxString destinationChannels;
    wxString notes;
};

// The one class that understands routes. It moves them between the configuration pool, the
// cells of the route setup grid and its own list, checks their syntax and meaning against the
// channel settings, and expands them into single (source channel, stream, destination channel)
// entries. Short-lived: created over the pool by each command that needs it.
class RouteCompiler {
public:
    explicit RouteCompiler(ConfigurationPool& pool);

    // Replaces the routes with those stored in the pool. Badly formatted stored routes are
    // skipped (with a debug trace); nothing is checked here.
    bool readRoutesFromPool();

    // Stores the routes into "RouteCount" and "Route0".."Route51" (active up to the count,
    // empty and inactive beyond it). False when there were more routes than the pool can hold;
    // the first 52 are stored then.
    bool writeRoutesToPool();

    // Checks the syntax of every row of the grid, collecting one message per faulty cell (and
    // one for a row too long to be stored in its route item), and with store replaces the routes
    // with the rows read (faulty ones included). True when no syntax error was found.
    bool readRoutesFromGrid(const std::vector<RouteGridRow>& rows, bool store);

    // Checks the routes against the channel settings and expands them into entries; at most one
    // message per route. True when the table is valid; only then, and when output is not null,
    // the route map lines (CR LF ends) are appended to output.
    bool compile(wxOutputStream* output);

    int getErrorCount() const { return static_cast<int>(errors_.GetCount()); }
    // The message at an index; the empty text for an index outside the list.
    wxString getError(int index) const;
    const wxArrayString& getErrors() const { return errors_; }

    // 'A'..'Z' for positions 0..25, then 'AA'..'AZ' ('A' followed by the letter of position
    // mod 26); the empty text for a negative position.
    static wxString routeLabel(int position);

    // Index of the first entry with these values, or -1 (also for values no entry can have).
    int findEntry(int sourceChannel, int stream, int destinationChannel) const;
    bool hasEntry(int sourceChannel, int stream, int destinationChannel) const
    {
        return findEntry(sourceChannel, stream, destinationChannel) >= 0;
    }

    const std::vector<RouteRecord>& getRoutes() const { return routes_; }
    void setRoutes(const std::vector<RouteRecord>& routes) { routes_ = routes; }
    const std::vector<RouteEntry>& getEntries() const { return entries_; }
    ConfigurationPool& getPool() const { return pool_; }

private:
    class Compilation;

    void addEntry(const RouteEntry& entry);
    void writeRouteMap(wxOutputStream& output) const;

    wxArrayString errors_;
    std::vector<RouteEntry> entries_;
    std::vector<RouteRecord> routes_;
    ConfigurationPool& pool_;

    // The index behind findEntry, so that compile stays linear in the number of entries. For
    // every (source, stream) pair one bit per destination that has an entry; firstEntry_ holds
    // the index of the first such entry and is meaningful only where the bit is set, so a
    // compile clears just the bits.
    static constexpr int kPairCount = kChannelCount * (kMaxStream + 1);
    std::array<std::uint8_t, kPairCount> destinationBits_;
    std::unique_ptr<int[]> firstEntry_;
};

// The text a route is stored as in its pool item: five fields joined by ";", the notes' own ";"
// replaced by a marker.
wxString storedRouteText(const RouteRecord& route);

// The longest stored text the pool's route items take.
int storedRouteLimit(const ConfigurationPool& pool);

// The list syntax of the route grid's stream and channel cells: numbers or ranges ("3-7") of
// decimal digits separated by single commas, no spaces; a trailing comma is accepted, the empty
// text is not.
bool isRouteListText(const wxString& text);
