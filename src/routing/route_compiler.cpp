#include "routing/route_compiler.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <cstdint>
#include <optional>
#include <string>

#include <wx/log.h>

#include "common/internal_errors.h"

// The list scanning below works in place on the toolkit strings' wide-character storage.
static_assert(wxUSE_UNICODE_WCHAR, "route lists are scanned as wchar_t text");

namespace {

constexpr int kStreamCount = kMaxStream + 1;

// Stands for ";" inside the notes of a stored route, whose fields ";" separates.
const wxString kNotesSemicolonMarker = "^#&_@@&_#^";

// Splits a text at a separator, keeping the empty pieces between separators but not an empty
// last piece: "1,,2" gives three pieces, "1,2," two, "" none. Works in place on the text, which
// must outlive it.
class ListTokenizer {
public:
    ListTokenizer(const wxString& text, wchar_t separator)
        : position_(text.wc_str()), end_(position_ + text.length()), separator_(separator),
          more_(position_ != end_)
    {
    }

    // The next piece as [begin, end) of the text; false when there is none left.
    bool next(const wchar_t*& begin, const wchar_t*& end)
    {
        if (!more_)
            return false;
        begin = position_;
        end = std::find(position_, end_, separator_);
        more_ = end != end_ && end + 1 != end_;
        position_ = end == end_ ? end_ : end + 1;
        return true;
    }

private:
    const wchar_t* position_;
    const wchar_t* end_;
    wchar_t separator_;
    bool more_;
};

std::vector<wxString> splitFields(const wxString& text, wchar_t separator)
{
    ListTokenizer tokenizer(text, separator);
    std::vector<wxString> fields;
    const wchar_t* begin;
    const wchar_t* end;
    while (tokenizer.next(begin, end))
        fields.emplace_back(begin, static_cast<std::size_t>(end - begin));
    return fields;
}

bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

const wchar_t* skipDigits(const wchar_t* p, const wchar_t* end)
{
    while (p != end && isDigit(*p))
        ++p;
    return p;
}

// Converts a digits-only text; a number too large for int becomes INT_MAX, so that it fails
// every range check. False for an empty text or one with anything but digits.
bool digitsToInt(const wchar_t* begin, const wchar_t* end, int& value)
{
    if (begin == end)
        return false;
    long long result = 0;
    for (const wchar_t* p = begin; p != end; ++p) {
        if (!isDigit(*p))
            return false;
        result = std::min<long long>(result * 10 + (*p - L'0'), INT_MAX);
    }
    value = static_cast<int>(result);
    return true;
}

// Reads a decimal integer the way the C library does: leading white space, an optional sign,
// then digits, saturating at the limits of int. value gets the leading number (0 when there is
// none); the result tells whether the whole text was that number.
bool readDecimal(const wxString& text, int& value)
{
    const wchar_t* p = text.wc_str();
    const wchar_t* const end = p + text.length();
    while (p != end && (*p == L' ' || (*p >= L'\t' && *p <= L'\r')))
        ++p;
    bool negative = false;
    if (p != end && (*p == L'+' || *p == L'-'))
        negative = *p++ == L'-';
    const wchar_t* const digits = p;
    long long magnitude = 0;
    for (; p != end && isDigit(*p); ++p)
        magnitude = std::min<long long>(magnitude * 10 + (*p - L'0'), 1LL + INT_MAX);
    value = static_cast<int>(negative ? -magnitude : std::min<long long>(magnitude, INT_MAX));
    return p != digits && p == end;
}

// A list token that has the shape of a number ("12") or of a range ("3-7").
struct ListToken {
    const wchar_t* begin;
    const wchar_t* end;
    const wchar_t* dash; // null for a single number

    wxString text() const { return wxString(begin, static_cast<std::size_t>(end - begin)); }
};

// False when the token is neither a number nor a range of decimal digits.
bool shapeToken(const wchar_t* begin, const wchar_t* end, ListToken& token)
{
    const wchar_t* p = skipDigits(begin, end);
    if (p == begin)
        return false;
    token = {begin, end, nullptr};
    if (p == end)
        return true;
    if (*p != L'-')
        return false;
    token.dash = p;
    const wchar_t* second = p + 1;
    p = skipDigits(second, end);
    return p != second && p == end;
}

wxString decimal(int value)
{
    return wxString::Format("%d", value);
}

// The message naming a token: what + "(" + token + ") " + problem. Built only for a failure, so
// that accepted tokens cost no text.
wxString tokenMessage(const char* what, const ListToken& token, const wxString& problem)
{
    return what + ("(" + token.text() + ") ") + problem;
}

// The end of the message of a token whose digits do not convert.
wxString uninterpretable(InternalError error)
{
    return "can't be interpreted\n(Internal error # " + internalErrorCode(error) + ")";
}

wxString outsideChannels(int channelCount)
{
    return "outside range (1 to " + decimal(channelCount) + ")";
}

// Reads a source stream token into first..last; the message that rejects the route otherwise.
wxString checkStreamToken(const ListToken& token, int& first, int& last)
{
    if (token.dash) {
        if (!digitsToInt(token.begin, token.dash, first) || !digitsToInt(token.dash + 1, token.end, last))
            return tokenMessage("Specified stream range ", token, uninterpretable(InternalError::streamRangeUnreadable));
        if (first > kMaxStream || last > kMaxStream)
            return tokenMessage("Specified stream range ", token, "exceeds limit (" + decimal(kMaxStream) + ")");
        if (first > last)
            return tokenMessage("First source stream in range ", token, "is greater than the second.");
        return wxString();
    }
    if (!digitsToInt(token.begin, token.end, first))
        return tokenMessage("Specified stream range ", token, uninterpretable(InternalError::singleNumberUnreadable));
    if (first > kMaxStream)
        return tokenMessage("Specified stream ", token, "exceeds limit (" + decimal(kMaxStream) + ")");
    last = first;
    return wxString();
}

// Reads a destination channel token into first..last, checked against 1..channelCount; the
// message that rejects the route otherwise.
wxString checkDestinationToken(const ListToken& token, int channelCount, int& first, int& last)
{
    if (token.dash) {
        if (!digitsToInt(token.begin, token.dash, first) || !digitsToInt(token.dash + 1, token.end, last))
            return tokenMessage("Specified destination channel range ", token,
                                uninterpretable(InternalError::destinationRangeUnreadable));
        if (first > channelCount || last > channelCount || first < 1)
            return tokenMessage("Specified destination channel range ", token, outsideChannels(channelCount));
        if (first > last)
            return tokenMessage("First destination channel in range ", token, "is greater than the second.");
        return wxString();
    }
    if (!digitsToInt(token.begin, token.end, first))
        return tokenMessage("Specified destination channel range ", token,
                            uninterpretable(InternalError::singleNumberUnreadable));
    if (first > channelCount || first < 1)
        return tokenMessage("Specified destination channel ", token, outsideChannels(channelCount));
    last = first;
    return wxString();
}

// Index of a (source, stream) pair, or -1 when either is out of range.
int pairIndex(int sourceChannel, int stream)
{
    if (sourceChannel < 1 || sourceChannel > kChannelCount || stream < 0 || stream > kMaxStream)
        return -1;
    return (sourceChannel - 1) * kStreamCount + stream;
}

// The keys of the route items, built once.
const wxString& routeItemKey(int index)
{
    static const std::vector<wxString> keys = [] {
        std::vector<wxString> all;
        for (int i = 0; i < kMaxRoutes; ++i)
            all.push_back(routeKey(i));
        return all;
    }();
    return keys[index];
}

// The keys of the channel settings a compile reads, built once: formatting them is what a small
// table would otherwise spend most of its compile on.
struct ChannelKeys {
    wxString enable;
    wxString streamType;
    wxString sid;
};

const ChannelKeys& channelKeys(int slot)
{
    static const std::vector<ChannelKeys> keys = [] {
        std::vector<ChannelKeys> all;
        for (int n = 0; n < kChannelCount; ++n)
            all.push_back({channelKey(ConfigKey::Enable, n), channelKey(ConfigKey::StreamType, n),
                           channelKey(ConfigKey::SID, n)});
        return all;
    }();
    return keys[slot];
}

} // namespace

// A longer route would be saved but refused when the file is loaded again.
int storedRouteLimit(const ConfigurationPool& pool)
{
    const auto* item = wxDynamicCast(pool.findItem(routeItemKey(0)), StringConfigItem);
    return item ? item->getMaximumLength() : INT_MAX;
}

wxString storedRouteText(const RouteRecord& route)
{
    wxString notes = route.notes;
    notes.Replace(";", kNotesSemicolonMarker);
    return wxString(route.enabled ? "1" : "0") + ";" + decimal(route.sourceChannel) + ";" +
           route.sourceStreams + ";" + route.destinationChannels + ";" + notes;
}

bool isRouteListText(const wxString& text)
{
    ListTokenizer tokens(text, L',');
    const wchar_t* begin;
    const wchar_t* end;
    ListToken token{};
    bool any = false;
    while (tokens.next(begin, end)) {
        if (!shapeToken(begin, end, token))
            return false;
        any = true;
    }
    return any;
}

// One run of compile: walks every route, every source stream of it and every destination of
// each stream, one step per state.
class RouteCompiler::Compilation {
public:
    Compilation(RouteCompiler& compiler, int channelCount);
    void run();

private:
    enum class State { done, nextRoute, nextStream, nextDestination, check, finish };

    struct ChannelSettings {
        bool enabled;
        bool userStream; // carries only the stream numbered by its SID
        int sid;
    };

    State nextRoute();
    State nextStream();
    State nextDestination();
    State check();
    State finish();
    State abandonRoute(const wxString& problem);

    RouteCompiler& compiler_;
    const int channelCount_;
    ChannelSettings channels_[kChannelCount];

    int position_ = -1;
    const RouteRecord* route_ = nullptr; // routes do not change while compiling
    std::optional<ListTokenizer> streams_;
    std::optional<ListTokenizer> destinations_;
    int stream_ = -1; // -1: take the next token
    int lastStream_ = -1;
    int destination_ = -1; // -1: take the next token
    int lastDestination_ = -1;
};

RouteCompiler::Compilation::Compilation(RouteCompiler& compiler, int channelCount)
    : compiler_(compiler), channelCount_(channelCount)
{
    // The pool does not change while compiling; reading the channels once keeps the per-entry
    // check free of key building and lookups.
    const ConfigurationPool& pool = compiler_.pool_;
    for (int n = 0; n < kChannelCount; ++n) {
        const ChannelKeys& keys = channelKeys(n);
        channels_[n].enabled = poolInt(pool, keys.enable) != 0;
        channels_[n].userStream = poolText(pool, keys.streamType) == ConfigWord::User;
        channels_[n].sid = poolInt(pool, keys.sid);
    }
}

void RouteCompiler::Compilation::run()
{
    State state = State::nextRoute;
    while (state != State::done) {
        switch (state) {
        case State::nextRoute:
            state = nextRoute();
            break;
        case State::nextStream:
            state = nextStream();
            break;
        case State::nextDestination:
            state = nextDestination();
            break;
        case State::check:
            state = check();
            break;
        case State::finish:
            state = finish();
            break;
        default:
            wxLogDebug("Invalid state in RouteCompiler::compile() => %d ", static_cast<int>(state));
            state = State::done;
            break;
        }
    }
}

RouteCompiler::Compilation::State RouteCompiler::Compilation::nextRoute()
{
    streams_.reset();
    destinations_.reset();
    ++position_;
    if (position_ >= static_cast<int>(compiler_.routes_.size()))
        return State::finish;
    const RouteRecord& route = compiler_.routes_[position_];
    if (!route.enabled)
        return State::nextRoute;
    route_ = &route;
    stream_ = -1;
    return State::nextStream;
}

RouteCompiler::Compilation::State RouteCompiler::Compilation::nextStream()
{
    if (!streams_)
        streams_.emplace(route_->sourceStreams, L',');
    if (stream_ != -1 && stream_ < lastStream_) {
        ++stream_;
        destination_ = -1;
        return State::nextDestination;
    }
    const wchar_t* begin;
    const wchar_t* end;
    if (!streams_->next(begin, end)) {
        streams_.reset();
        return State::nextRoute;
    }
    ListToken token{};
    if (!shapeToken(begin, end, token)) {
        wxLogDebug("RouteCompiler::compile() Can't process source stream token '%s'!",
                   wxString(begin, static_cast<std::size_t>(end - begin)));
        return State::nextRoute;
    }
    const wxString problem = checkStreamToken(token, stream_, lastStream_);
    if (!problem.empty())
        return abandonRoute(problem);
    destination_ = -1;
    return State::nextDestination;
}

RouteCompiler::Compilation::State RouteCompiler::Compilation::nextDestination()
{
    if (!destinations_)
        destinations_.emplace(route_->destinationChannels, L',');
    if (destination_ != -1 && destination_ < lastDestination_) {
        ++destination_;
        return State::check;
    }
    const wchar_t* begin;
    const wchar_t* end;
    if (!destinations_->next(begin, end)) {
        destinations_.reset(); // the next stream walks the list again from its start
        return State::nextStream;
    }
    ListToken token{};
    if (!shapeToken(begin, end, token)) {
        wxLogDebug("RouteCompiler::compile() Can't process destination channel token '%s'!",
                   wxString(begin, static_cast<std::size_t>(end - begin)));
        return State::nextRoute;
    }
    const wxString problem = checkDestinationToken(token, channelCount_, destination_, lastDestination_);
    if (!problem.empty())
        return abandonRoute(problem);
    return State::check;
}

RouteCompiler::Compilation::State RouteCompiler::Compilation::check()
{
    const int s = route_->sourceChannel;
    const int t = stream_;
    const int d = destination_; // within 1..channelCount_, which is at most kChannelCount
    const int existing = compiler_.findEntry(s, t, d);

    // A route read from a file may name any source channel.
    if (s < 1 || s > kChannelCount)
        return abandonRoute("Source channel (" + decimal(s) + ") " + "outside range (1 to " +
                            decimal(kChannelCount) + ")");
    const ChannelSettings& source = channels_[s - 1];
    if (!source.enabled)
        return abandonRoute("Source channel is not enabled");
    if (!channels_[d - 1].enabled)
        return abandonRoute("Destination channel (" + decimal(d) + ") " + "is not enabled");
    if (source.userStream && source.sid != t)
        return abandonRoute("Source stream (" + decimal(t) + ") " + "not available on channel " + decimal(s));
    if (existing >= 0)
        return abandonRoute(" Duplicated route (SOURCE ch:" + decimal(s) + " sid:" + decimal(t) + "," +
                            " DESTINATION ch:" + decimal(d) + ") " + " is included in route " +
                            routeLabel(compiler_.entries_[existing].routeIndex));
    compiler_.addEntry({position_, s, t, d});
    return State::nextDestination;
}

RouteCompiler::Compilation::State RouteCompiler::Compilation::finish()
{
    if (compiler_.entries_.empty())
        compiler_.errors_.Add("No valid routes available");
    return State::done;
}

RouteCompiler::Compilation::State RouteCompiler::Compilation::abandonRoute(const wxString& problem)
{
    compiler_.errors_.Add("Route " + routeLabel(position_) + " : " + problem);
    return State::nextRoute;
}

RouteCompiler::RouteCompiler(ConfigurationPool& pool)
    : pool_(pool), firstEntry_(new int[kPairCount * kChannelCount])
{
    destinationBits_.fill(0);
}

bool RouteCompiler::readRoutesFromPool()
{
    routes_.clear();
    const int count = std::clamp(poolInt(pool_, ConfigKey::RouteCount), 0, kMaxRoutes);
    for (int i = 0; i < count; ++i) {
        const ConfigurationItem* item = pool_.findItem(routeItemKey(i));
        if (!item) {
            wxLogDebug("Missing route #%d, skipping.", i);
            continue;
        }
        wxString stored;
        item->getValue(stored);
        const std::vector<wxString> fields = splitFields(stored, L';');
        if (fields.size() < 4 || fields.size() > 5) {
            wxLogDebug("Route #%d, is badly formatted, skipping it.", i);
            continue;
        }
        RouteRecord route;
        route.enabled = fields[0] == "1";
        readDecimal(fields[1], route.sourceChannel);
        route.sourceStreams = fields[2];
        route.destinationChannels = fields[3];
        if (fields.size() == 5) {
            route.notes = fields[4];
            route.notes.Replace(kNotesSemicolonMarker, ";");
        }
        routes_.push_back(route);
    }
    return true;
}

bool RouteCompiler::writeRoutesToPool()
{
    const int count = std::min(static_cast<int>(routes_.size()), kMaxRoutes);
    setPoolInt(pool_, ConfigKey::RouteCount, count);
    for (int i = 0; i < kMaxRoutes; ++i) {
        ConfigurationItem* item = pool_.findItem(routeItemKey(i));
        if (!item)
            continue;
        item->setValue(i < count ? storedRouteText(routes_[i]) : wxString());
        item->setActive(i < count);
    }
    return static_cast<int>(routes_.size()) <= kMaxRoutes;
}

bool RouteCompiler::readRoutesFromGrid(const std::vector<RouteGridRow>& rows, bool store)
{
    errors_.Clear();
    if (store)
        routes_.clear();
    const std::size_t storedLimit = static_cast<std::size_t>(storedRouteLimit(pool_));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const RouteGridRow& row = rows[r];
        const wxString label = routeLabel(static_cast<int>(r));
        RouteRecord route;
        route.enabled = row.enabled == "1";
        if (!readDecimal(row.sourceChannel, route.sourceChannel))
            errors_.Add(wxString::Format("Route %s: Source channel is not a valid number", label));
        if (isRouteListText(row.sourceStreams))
            route.sourceStreams = row.sourceStreams;
        else
            errors_.Add(wxString::Format("Route %s: Source stream specification badly formatted", label));
        if (isRouteListText(row.destinationChannels))
            route.destinationChannels = row.destinationChannels;
        else
            errors_.Add(wxString::Format("Route %s: Destination channel specification badly formatted", label));
        route.notes = row.notes;
        if (storedRouteText(route).length() > storedLimit)
            errors_.Add(wxString::Format("Route %s: Too long to be stored, shorten its notes or lists", label));
        if (store)
            routes_.push_back(route);
    }
    return errors_.IsEmpty();
}

bool RouteCompiler::compile(wxOutputStream* output)
{
    const int channelCount = std::clamp(poolInt(pool_, ConfigKey::ChannelCount), 0, kChannelCount);
    errors_.Clear();
    entries_.clear();
    destinationBits_.fill(0);
    if (routes_.empty()) {
        errors_.Add("No routes specified.\nOne or more routes must be entered");
        return false;
    }
    Compilation(*this, channelCount).run();
    if (entries_.empty() || !errors_.IsEmpty())
        return false;
    if (output)
        writeRouteMap(*output);
    return true;
}

wxString RouteCompiler::getError(int index) const
{
    if (index < 0 || index >= getErrorCount())
        return wxString();
    return errors_[index];
}

wxString RouteCompiler::routeLabel(int position)
{
    if (position < 0)
        return wxString();
    const wxString letter(wxUniChar('A' + position % 26));
    return position > 25 ? "A" + letter : letter;
}

int RouteCompiler::findEntry(int sourceChannel, int stream, int destinationChannel) const
{
    const int pair = pairIndex(sourceChannel, stream);
    if (pair < 0 || destinationChannel < 1 || destinationChannel > kChannelCount)
        return -1;
    // firstEntry_ holds meaningful values only where the destination bit is set.
    if ((destinationBits_[pair] & (1u << (destinationChannel - 1))) == 0)
        return -1;
    return firstEntry_[pair * kChannelCount + destinationChannel - 1];
}

void RouteCompiler::addEntry(const RouteEntry& entry)
{
    const int pair = pairIndex(entry.sourceChannel, entry.stream);
    const int d = entry.destinationChannel;
    if (pair < 0 || d < 1 || d > kChannelCount) {
        wxFAIL_MSG("route entry outside the channel and stream limits");
        return;
    }
    const unsigned bit = 1u << (d - 1);
    if ((destinationBits_[pair] & bit) == 0) {
        destinationBits_[pair] = static_cast<std::uint8_t>(destinationBits_[pair] | bit);
        firstEntry_[pair * kChannelCount + d - 1] = static_cast<int>(entries_.size());
    }
    entries_.push_back(entry);
}

void RouteCompiler::writeRouteMap(wxOutputStream& output) const
{
    // One line per (source, stream) pair with destinations, "s t d d ", destinations ascending.
    // Pairs come in that order already; a small table leaves most of them empty, so they are
    // skipped eight at a time.
    static_assert(kPairCount % 8 == 0, "pairs are skipped in groups of eight");
    constexpr std::size_t kLongestLine = 20; // "6 255 1 2 3 4 5 6 " and CR LF
    std::string text;
    text.reserve(std::min<std::size_t>(entries_.size(), kPairCount) * kLongestLine);
    for (int pair = 0; pair < kPairCount; ++pair) {
        if (pair % 8 == 0) {
            std::uint64_t group;
            std::memcpy(&group, &destinationBits_[pair], sizeof group);
            if (group == 0) {
                pair += 7;
                continue;
            }
        }
        const unsigned bits = destinationBits_[pair];
        if (bits == 0)
            continue;
        char line[32];
        char* end = line;
        *end++ = static_cast<char>('1' + pair / kStreamCount);
        *end++ = ' ';
        end = std::to_chars(end, line + sizeof line, pair % kStreamCount).ptr;
        *end++ = ' ';
        for (int d = 1; d <= kChannelCount; ++d) {
            if (bits & (1u << (d - 1))) {
                *end++ = static_cast<char>('0' + d);
                *end++ = ' ';
            }
        }
        *end++ = '\r';
        *end++ = '\n';
        text.append(line, static_cast<std::size_t>(end - line));
    }
    output.Write(text.data(), text.size());
}
