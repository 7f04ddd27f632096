/*
 * Exercises RouteCompiler, which expands a table of routes into single entries of source channel,
 * stream and destination channel, collects error messages and writes a sorted route map. Routes
 * come in through setRoutes, from the pool's stored texts or from grid cells. Compiling checks
 * them against the channel settings in the pool, so tests set up channels before they compile.
 * Further tests follow routes into the pool and back, and the last ones check the syntax of the
 * lists by itself.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/mstream.h>
#include <wx/regex.h>

#include "config/config_schema.h"
#include "routing/route_compiler.h"
#include "routing/route_records.h"
#include "support/wx_print.h"

namespace {

// Channel settings by 1-based channel number, as the user sees them.
void setTrunk(ConfigurationPool& pool, int channel)
{
    // Pool keys count channels from 0, hence the minus one here and in the helpers below. A trunk
    // can carry any stream from 0 to 255.
    setPoolText(pool, channelKey(ConfigKey::StreamType, channel - 1), "Trunk");
}

// A user channel offers a single stream, the one equal to its SID, so routes from it must name
// exactly that number.
void setUser(ConfigurationPool& pool, int channel, int sid)
{
    setPoolText(pool, channelKey(ConfigKey::StreamType, channel - 1), "User");
    setPoolInt(pool, channelKey(ConfigKey::SID, channel - 1), sid);
}

void disable(ConfigurationPool& pool, int channel)
{
    setPoolInt(pool, channelKey(ConfigKey::Enable, channel - 1), 0);
}

// Copies the messages into one vector, so that a single comparison covers their number, order and
// wording.
std::vector<wxString> errorsOf(const RouteCompiler& compiler)
{
    std::vector<wxString> errors;
    for (int i = 0; i < compiler.getErrorCount(); ++i)
        errors.push_back(compiler.getError(i));
    return errors;
}

std::string streamText(wxMemoryOutputStream& stream)
{
    // The string must have its full size before the copy, which writes into its existing
    // characters.
    std::string bytes(stream.GetLength(), '\0');
    stream.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// A fresh default configuration: six enabled "User" channels with SID 0.
class RouteCompilerTest : public testing::Test {
protected:
    RouteCompilerTest()
    {
        buildConfigurationPool(pool);
        resetToDefaults(pool, false);
    }

    // Declared before the compiler, which is built from it. The compiler exists before the
    // constructor body fills the pool, so the tests rely on it looking settings up later and not
    // when it is built.
    ConfigurationPool pool;
    RouteCompiler compiler{pool};
};

// ---------------------------------------------------------------------------------------------
// compile: result and exact messages

struct CompileCase {
    const char* name;
    // Applied to a pool that already holds the defaults, so it sets only what the case needs.
    std::function<void(ConfigurationPool&)> channels;
    std::vector<RouteRecord> routes;
    bool valid;
    // The complete list in order, including the closing message where one is due.
    std::vector<wxString> messages;
};

// Lifts the one-stream limit of user channels, so that a case fails for the reason it names and
// not for its stream number.
void allTrunk(ConfigurationPool& pool)
{
    for (int channel = 1; channel <= kChannelCount; ++channel)
        setTrunk(pool, channel);
}

// A table none of whose routes gave an entry ends with this message as well.
const wxString kNoValidRoutes = "No valid routes available";

// The range "300-2" breaks two rules and is reported for the limit, which is checked before the
// order. "1-0" as a destination is reported for its order only. For the duplicate across routes,
// stream 15 to channel 3 is new, but 15 to channel 2 already came from the range 10-19, so the
// message names route B. A route stops at its first error, while the routes after it are still
// examined.
const std::vector<CompileCase>& compileCases()
{
    static const std::vector<CompileCase> cases = {
        {"empty table", allTrunk, {}, false,
         {"No routes specified.\nOne or more routes must be entered"}},
        {"only disabled routes, never checked", allTrunk,
         {route(9, "300-2", "0", false), route(1, "1", "2", false)}, false,
         {"No valid routes available"}},
        {"token that is neither number nor range gives no message", allTrunk,
         {route(1, "x", "2"), route(1, "3", "2-")}, false, {"No valid routes available"}},
        {"source range above the limit, checked before the order", allTrunk,
         {route(1, "300-2", "2")}, false, {"Route A : Specified stream range (300-2) exceeds limit (255)", kNoValidRoutes}},
        {"source range end above the limit", allTrunk, {route(1, "0-256", "2")}, false,
         {"Route A : Specified stream range (0-256) exceeds limit (255)", kNoValidRoutes}},
        {"overlong number in a source range", allTrunk, {route(1, "1-99999999999999999999", "2")}, false,
         {"Route A : Specified stream range (1-99999999999999999999) exceeds limit (255)", kNoValidRoutes}},
        {"source range in the wrong order", allTrunk, {route(1, "7-3", "2")}, false,
         {"Route A : First source stream in range (7-3) is greater than the second.", kNoValidRoutes}},
        {"single source stream above the limit", allTrunk, {route(1, "256", "2")}, false,
         {"Route A : Specified stream (256) exceeds limit (255)", kNoValidRoutes}},
        {"overlong single source stream", allTrunk, {route(1, "4294967296", "2")}, false,
         {"Route A : Specified stream (4294967296) exceeds limit (255)", kNoValidRoutes}},
        {"destination range '1-0' passes the limits and fails the order", allTrunk,
         {route(1, "5", "1-0")}, false,
         {"Route A : First destination channel in range (1-0) is greater than the second.", kNoValidRoutes}},
        {"destination range starting at 0", allTrunk, {route(1, "5", "0-2")}, false,
         {"Route A : Specified destination channel range (0-2) outside range (1 to 6)", kNoValidRoutes}},
        {"destination range beyond the channel count",
         [](ConfigurationPool& pool) {
             // Channel 5 stays enabled, so the refusal of "3-5" comes from the count of 4, which
             // also appears as the upper limit in the message.
             allTrunk(pool);
             setPoolInt(pool, ConfigKey::ChannelCount, 4);
         },
         {route(1, "5", "3-5")}, false,
         {"Route A : Specified destination channel range (3-5) outside range (1 to 4)", kNoValidRoutes}},
        {"single destination 0", allTrunk, {route(1, "5", "0")}, false,
         {"Route A : Specified destination channel (0) outside range (1 to 6)", kNoValidRoutes}},
        {"single destination beyond the channel count",
         [](ConfigurationPool& pool) {
             // The same limit for a single number: channel 5 exists and is enabled but lies beyond
             // the count.
             allTrunk(pool);
             setPoolInt(pool, ConfigKey::ChannelCount, 4);
         },
         {route(1, "5", "5")}, false, {"Route A : Specified destination channel (5) outside range (1 to 4)", kNoValidRoutes}},
        {"overlong single destination", allTrunk, {route(1, "5", "99999999999")}, false,
         {"Route A : Specified destination channel (99999999999) outside range (1 to 6)", kNoValidRoutes}},
        {"source channel not enabled",
         [](ConfigurationPool& pool) {
             // The stream and destination of this route are fine, so the disabled source is the
             // only thing to report.
             allTrunk(pool);
             disable(pool, 3);
         },
         {route(3, "5", "1")}, false, {"Route A : Source channel is not enabled", kNoValidRoutes}},
        {"destination channel not enabled",
         [](ConfigurationPool& pool) {
             // Destination 2 gets its entry before 4 is refused. The table therefore fails without
             // the closing message, which is kept for tables that gave no entry.
             allTrunk(pool);
             disable(pool, 4);
         },
         {route(1, "5", "2,4")}, false, {"Route A : Destination channel (4) is not enabled"}},
        {"source channel read from a file outside 1..6", allTrunk,
         {route(0, "5", "2"), route(7, "5", "2"), route(-3, "5", "2")}, false,
         {"Route A : Source channel (0) outside range (1 to 6)",
          "Route B : Source channel (7) outside range (1 to 6)",
          "Route C : Source channel (-3) outside range (1 to 6)", kNoValidRoutes}},
        {"user channel carries the stream of its SID", [](ConfigurationPool& pool) { setUser(pool, 1, 3); },
         {route(1, "3", "2")}, true, {}},
        {"user channel offers no other stream", [](ConfigurationPool& pool) { setUser(pool, 1, 3); },
         {route(1, "4", "2")}, false, {"Route A : Source stream (4) not available on channel 1", kNoValidRoutes}},
        {"user channel offers no lower stream either", [](ConfigurationPool& pool) { setUser(pool, 1, 3); },
         {route(1, "0", "2")}, false, {"Route A : Source stream (0) not available on channel 1", kNoValidRoutes}},
        {"user channel with a stream range", [](ConfigurationPool& pool) { setUser(pool, 2, 3); },
         {route(2, "3-4", "1")}, false, {"Route A : Source stream (4) not available on channel 2"}},
        {"duplicate inside one route names that route", allTrunk, {route(1, "5", "2,2")}, false,
         {"Route A :  Duplicated route (SOURCE ch:1 sid:5, DESTINATION ch:2)  is included in route A"}},
        {"duplicate across routes names the route that holds the entry", allTrunk,
         {route(1, "0-9", "2"), route(1, "10-19", "2"), route(1, "15", "3,2")}, false,
         {"Route C :  Duplicated route (SOURCE ch:1 sid:15, DESTINATION ch:2)  is included in route B"}},
        {"one message per route, later routes still examined", allTrunk,
         {route(1, "300", "2"), route(1, "1", "2"), route(1, "1", "9"), route(1, "1", "2")}, false,
         {"Route A : Specified stream (300) exceeds limit (255)",
          "Route C : Specified destination channel (9) outside range (1 to 6)",
          "Route D :  Duplicated route (SOURCE ch:1 sid:1, DESTINATION ch:2)  is included in route B"}},
        {"valid table: equal range ends, trailing comma, destination equal to the source", allTrunk,
         {route(1, "4-4,", "1,2-3,5-5"), route(2, "0-255", "1-6", false), route(6, "255", "6")}, true, {}},
    };
    return cases;
}

TEST_F(RouteCompilerTest, CompileReportsExactMessages)
{
    for (const CompileCase& row : compileCases()) {
        SCOPED_TRACE(row.name);
        // Each case gets its own pool, because the set-up functions disable channels and lower the
        // count, which would carry over to later cases.
        ConfigurationPool casePool;
        buildConfigurationPool(casePool);
        resetToDefaults(casePool, false);
        row.channels(casePool);
        RouteCompiler caseCompiler(casePool);
        caseCompiler.setRoutes(row.routes);

        // Compiling with a null stream checks the table and builds the entries without writing a
        // map.
        EXPECT_EQ(caseCompiler.compile(nullptr), row.valid);
        EXPECT_EQ(errorsOf(caseCompiler), row.messages);
        // The closing "No ..." message comes exactly when no entry resulted.
        EXPECT_EQ(caseCompiler.getEntries().empty(), !row.messages.empty() && row.messages.back().StartsWith("No "));
    }
}

TEST_F(RouteCompilerTest, LabelsOfTheTwentySeventhAndLastRoute)
{
    allTrunk(pool);
    // The disabled routes fill the places between, since a label comes from the position in the
    // table and not from a count of enabled routes.
    std::vector<RouteRecord> routes(kMaxRoutes, route(1, "1", "2", false));
    routes[26] = route(1, "256", "2");
    routes[51] = route(1, "1", "0");
    compiler.setRoutes(routes);

    EXPECT_FALSE(compiler.compile(nullptr));
    EXPECT_EQ(errorsOf(compiler), (std::vector<wxString>{
                                      "Route AA : Specified stream (256) exceeds limit (255)",
                                      "Route AZ : Specified destination channel (0) outside range (1 to 6)",
                                      kNoValidRoutes,
                                  }));
}

TEST(RouteLabel, SingleLettersThenAFollowedByALetter)
{
    EXPECT_EQ(RouteCompiler::routeLabel(0), "A");
    EXPECT_EQ(RouteCompiler::routeLabel(25), "Z");
    EXPECT_EQ(RouteCompiler::routeLabel(26), "AA");
    // From 26 on the label is "A" followed by the letter of the index less 26, so 27 gives B and
    // 51 gives Z.
    EXPECT_EQ(RouteCompiler::routeLabel(27), "AB");
    EXPECT_EQ(RouteCompiler::routeLabel(51), "AZ");
    // A negative index gives an empty label.
    EXPECT_EQ(RouteCompiler::routeLabel(-1), "");
    // The route items' descriptions use their own scheme.
    EXPECT_EQ(routeItemLabel(26), "BA");
}

TEST_F(RouteCompilerTest, ErrorOutsideTheListIsEmpty)
{
    // An empty table gives exactly one message, so index 1 is the first one past the end.
    EXPECT_FALSE(compiler.compile(nullptr));
    EXPECT_EQ(compiler.getErrorCount(), 1);
    EXPECT_EQ(compiler.getError(1), "");
    EXPECT_EQ(compiler.getError(-1), "");
}

// ---------------------------------------------------------------------------------------------
// entries and the route map

TEST_F(RouteCompilerTest, EntriesFollowStreamsThenDestinationsWithTheFirstIndex)
{
    allTrunk(pool);
    // A trailing comma ends a list without an empty token after it.
    compiler.setRoutes({route(1, "7,3-4,", "5,2,"), route(2, "3", "1", false), route(2, "3", "1")});
    ASSERT_TRUE(compiler.compile(nullptr));

    const std::vector<RouteEntry>& entries = compiler.getEntries();
    // Each row is route index, source channel, stream and destination. Stream 7 pairs with 5 and
    // then 2 before stream 3 starts, all in the order typed and not sorted. The last row has index
    // 2 because the disabled route before it keeps its place.
    const std::vector<std::vector<int>> expected = {
        {0, 1, 7, 5}, {0, 1, 7, 2}, {0, 1, 3, 5}, {0, 1, 3, 2}, {0, 1, 4, 5}, {0, 1, 4, 2}, {2, 2, 3, 1},
    };
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((std::vector<int>{entries[i].routeIndex, entries[i].sourceChannel, entries[i].stream,
                                    entries[i].destinationChannel}),
                  expected[i]);
        // The lookup must give the entry's position in the list, not the index of its route.
        EXPECT_EQ(compiler.findEntry(entries[i].sourceChannel, entries[i].stream, entries[i].destinationChannel),
                  static_cast<int>(i));
    }
    // All three numbers are in range here, but the combination is not in the table.
    EXPECT_EQ(compiler.findEntry(1, 7, 3), -1);
    EXPECT_FALSE(compiler.hasEntry(2, 3, 2));
    // Each row has one number just outside its range: channels 0 and 7, streams -1 and 256. These
    // get the same answer as a plain miss.
    for (const auto& outside : std::vector<std::vector<int>>{{0, 7, 5}, {7, 7, 5}, {1, -1, 5}, {1, 256, 5}, {1, 7, 0}, {1, 7, 7}})
        EXPECT_EQ(compiler.findEntry(outside[0], outside[1], outside[2]), -1);
}

TEST_F(RouteCompilerTest, RecompilingForgetsTheEntriesOfTheLastRun)
{
    allTrunk(pool);
    compiler.setRoutes({route(1, "5", "2")});
    ASSERT_TRUE(compiler.compile(nullptr));
    ASSERT_TRUE(compiler.hasEntry(1, 5, 2));

    // The second route repeats the first, so compiling fails, yet the first route's entry stays
    // and can be found at position 0.
    compiler.setRoutes({route(1, "6", "3"), route(1, "6", "3")});
    EXPECT_FALSE(compiler.compile(nullptr));
    EXPECT_FALSE(compiler.hasEntry(1, 5, 2));
    EXPECT_EQ(compiler.findEntry(1, 6, 3), 0);
    // The same pair again in a new run is no duplicate of the old one.
    compiler.setRoutes({route(1, "5", "2")});
    EXPECT_TRUE(compiler.compile(nullptr));
    EXPECT_EQ(compiler.getErrorCount(), 0);
}

TEST_F(RouteCompilerTest, WholeStreamRangeToOneDestinationGives256Lines)
{
    // Only the source needs to be a trunk; channel 2 as a destination may stay a user channel.
    setTrunk(pool, 1);
    compiler.setRoutes({route(1, "0-255", "2")});
    wxMemoryOutputStream output;
    ASSERT_TRUE(compiler.compile(&output));

    EXPECT_EQ(compiler.getEntries().size(), 256u);
    std::string expected;
    for (int t = 0; t <= 255; ++t)
        expected += "1 " + std::to_string(t) + " 2 \r\n";
    // Each line ends with a space in front of the line break, as every destination is followed by
    // one.
    EXPECT_EQ(streamText(output), expected);
}

TEST_F(RouteCompilerTest, RouteMapIsOrderedBySourceThenStreamWithSortedDestinations)
{
    allTrunk(pool);
    // The two routes for channel 1, stream 5 end up on one line with destinations 2 and 4. Streams
    // sort as numbers, so 3 and 5 come before 200, and the typed "3,1" is written as 1 3.
    compiler.setRoutes({route(6, "0", "1"), route(2, "7", "3,1"), route(1, "5", "4"), route(1, "5", "2"),
                        route(1, "200,3", "6")});
    wxMemoryOutputStream output;
    // The 12 bytes are the heading and its line break. They must still be there afterwards, as the
    // map is appended to what the stream holds.
    output.Write("[RouteMap]\r\n", 12);
    ASSERT_TRUE(compiler.compile(&output));
    EXPECT_EQ(streamText(output), "[RouteMap]\r\n"
                                  "1 3 6 \r\n"
                                  "1 5 2 4 \r\n"
                                  "1 200 6 \r\n"
                                  "2 7 1 3 \r\n"
                                  "6 0 1 \r\n");
}

// Six channels, 256 streams and six destinations give 6 * 256 * 6 = 9216 entries.
TEST_F(RouteCompilerTest, LargestTableCoversEveryPairAndStillFindsTheFirstEntry)
{
    allTrunk(pool);
    std::vector<RouteRecord> routes;
    // Counting down makes the entries start with channel 6 and end with channel 1, the reverse of
    // the order in which the map is written.
    for (int channel = kChannelCount; channel >= 1; --channel)
        routes.push_back(route(channel, "0-255", "1-6"));
    compiler.setRoutes(routes);
    wxMemoryOutputStream output;
    ASSERT_TRUE(compiler.compile(&output));
    EXPECT_EQ(compiler.getEntries().size(), 9216u);
    EXPECT_EQ(compiler.findEntry(6, 0, 1), 0);
    EXPECT_EQ(compiler.findEntry(1, 255, 6), 9215);

    std::string expected;
    for (int s = 1; s <= kChannelCount; ++s)
        for (int t = 0; t <= 255; ++t)
            expected += std::to_string(s) + " " + std::to_string(t) + " 1 2 3 4 5 6 \r\n";
    EXPECT_EQ(streamText(output), expected);

    // Channel 3 was added fourth, after 6, 5 and 4, so its entries belong to route D; the extra
    // route is the seventh, G.
    routes.push_back(route(3, "255", "6"));
    compiler.setRoutes(routes);
    EXPECT_FALSE(compiler.compile(nullptr));
    EXPECT_EQ(errorsOf(compiler), (std::vector<wxString>{"Route G :  Duplicated route (SOURCE ch:3 sid:255, "
                                                         "DESTINATION ch:6)  is included in route D"}));
}

TEST_F(RouteCompilerTest, FailedCompileWritesNothing)
{
    allTrunk(pool);
    // The first route is valid on its own, so an empty stream shows that nothing is written until
    // the whole table has passed.
    compiler.setRoutes({route(1, "5", "2"), route(1, "5", "2")});
    wxMemoryOutputStream output;
    EXPECT_FALSE(compiler.compile(&output));
    EXPECT_EQ(output.GetLength(), 0);
}

// ---------------------------------------------------------------------------------------------
// the pool

TEST_F(RouteCompilerTest, WritesTheStoredFormAndTheActiveFlags)
{
    RouteRecord first = route(2, "1-3", "4,5");
    // A semicolon separates the stored fields, so one inside the notes has to be replaced by a
    // marker.
    first.notes = "a;b";
    RouteRecord second = route(6, "", "", false);
    compiler.setRoutes({first, second});
    // Left over beyond the two routes written; storing must clear the text and the active flag of
    // such items.
    setPoolText(pool, routeKey(2), "stale");
    setPoolActive(pool, routeKey(2), true);

    EXPECT_TRUE(compiler.writeRoutesToPool());
    EXPECT_EQ(poolInt(pool, ConfigKey::RouteCount), 2);
    EXPECT_EQ(poolText(pool, routeKey(0)), "1;2;1-3;4,5;a^#&_@@&_#^b");
    // Empty lists keep their separators, so the fields after them stay in place.
    EXPECT_EQ(poolText(pool, routeKey(1)), "0;6;;;");
    for (int i = 0; i < kMaxRoutes; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pool.findItem(routeKey(i))->isActive(), i < 2);
        if (i >= 2) {
            EXPECT_EQ(poolText(pool, routeKey(i)), "");
        }
    }
}

TEST_F(RouteCompilerTest, StoredRoutesComeBackUnchanged)
{
    std::vector<RouteRecord> routes = {route(2, "1-3", "4,5"), route(5, "", "", false), route(1, "0", "6")};
    // Semicolons at the start, at the end and side by side would all be lost or misread if they
    // were stored as they are.
    routes[0].notes = ";a;;b;";
    routes[2].notes = "line\nbreak";
    compiler.setRoutes(routes);
    ASSERT_TRUE(compiler.writeRoutesToPool());

    // A second compiler knows no routes of its own, so what it returns must have come from the
    // pool.
    RouteCompiler reader(pool);
    ASSERT_TRUE(reader.readRoutesFromPool());
    ASSERT_EQ(reader.getRoutes().size(), routes.size());
    for (std::size_t i = 0; i < routes.size(); ++i) {
        SCOPED_TRACE(i);
        const RouteRecord& back = reader.getRoutes()[i];
        EXPECT_EQ(back.enabled, routes[i].enabled);
        EXPECT_EQ(back.sourceChannel, routes[i].sourceChannel);
        EXPECT_EQ(back.sourceStreams, routes[i].sourceStreams);
        EXPECT_EQ(back.destinationChannels, routes[i].destinationChannels);
        EXPECT_EQ(back.notes, routes[i].notes);
    }
}

TEST_F(RouteCompilerTest, ReadsStoredTextsFieldByField)
{
    struct Stored {
        const char* text;
        // False when the text is skipped altogether; the columns after it are then not looked at.
        bool read;
        bool enabled;
        int source;
        const char* streams;
        const char* destinations;
        const char* notes;
    };
    // A text needs four or five fields, and a final semicolon does not open another one: "1;2;3;"
    // still has three and is skipped, while "1;2;3;4;" has four. Only the exact flag "1" enables a
    // route, so "2" and " 1" do not. The source takes the leading digits, so "3x" gives 3, "x"
    // gives 0 and a number too large stops at 2147483647.
    const Stored rows[] = {
        {"1;2;3;4", true, true, 2, "3", "4", ""},
        {"1;2;3;4;", true, true, 2, "3", "4", ""},
        {"1;2;;4;x", true, true, 2, "", "4", "x"},
        {"1;2;3;4;a^#&_@@&_#^b", true, true, 2, "3", "4", "a;b"},
        {"2;3;1;1;", true, false, 3, "1", "1", ""},
        {" 1;3;1;1;", true, false, 3, "1", "1", ""},
        {"1;3x;1;1", true, true, 3, "1", "1", ""},
        {"1;x;1;1", true, true, 0, "1", "1", ""},
        {"1;99999999999;1;1", true, true, 2147483647, "1", "1", ""},
        {"1;2;3", false, false, 0, "", "", ""},
        {"1;2;3;", false, false, 0, "", "", ""},
        {"1;2;3;4;5;6", false, false, 0, "", "", ""},
        {"", false, false, 0, "", "", ""},
    };
    for (const Stored& row : rows) {
        SCOPED_TRACE(row.text);
        setPoolInt(pool, ConfigKey::RouteCount, 1);
        setPoolText(pool, routeKey(0), row.text);
        // Reading reports success even where the only route had to be skipped; the number of
        // routes tells the two apart.
        ASSERT_TRUE(compiler.readRoutesFromPool());
        ASSERT_EQ(compiler.getRoutes().size(), row.read ? 1u : 0u);
        if (!row.read)
            continue;
        const RouteRecord& back = compiler.getRoutes()[0];
        EXPECT_EQ(back.enabled, row.enabled);
        EXPECT_EQ(back.sourceChannel, row.source);
        EXPECT_EQ(back.sourceStreams, row.streams);
        EXPECT_EQ(back.destinationChannels, row.destinations);
        EXPECT_EQ(back.notes, row.notes);
    }
}

TEST_F(RouteCompilerTest, ReadingSkipsBadRoutesAndKeepsWithinThePool)
{
    setPoolText(pool, routeKey(0), "1;1;1;2;");
    // Too few fields, so it is skipped and the next route moves up to index 1 in the compiler's
    // list.
    setPoolText(pool, routeKey(1), "1;2;3");
    setPoolText(pool, routeKey(2), "0;3;4;5;");
    // Beyond the count of 3, so the first reading must not reach it.
    setPoolText(pool, routeKey(51), "1;6;6;6;");
    setPoolInt(pool, ConfigKey::RouteCount, 3);
    ASSERT_TRUE(compiler.readRoutesFromPool());
    ASSERT_EQ(compiler.getRoutes().size(), 2u);
    EXPECT_EQ(compiler.getRoutes()[1].sourceChannel, 3);

    // A count beyond the pool's route items reads what there is.
    setPoolInt(pool, ConfigKey::RouteCount, 1000);
    ASSERT_TRUE(compiler.readRoutesFromPool());
    // Items 0, 2 and 51 can be read; item 1 is malformed and the untouched ones are empty, so they
    // are skipped.
    EXPECT_EQ(compiler.getRoutes().size(), 3u);
    EXPECT_EQ(compiler.getRoutes().back().sourceChannel, 6);
}

TEST_F(RouteCompilerTest, MoreRoutesThanThePoolHoldsAreRefused)
{
    // One route too many makes the call fail, but the routes that fit are stored all the same and
    // the count stops at the limit.
    compiler.setRoutes(std::vector<RouteRecord>(kMaxRoutes + 1, route(1, "1", "2")));
    EXPECT_FALSE(compiler.writeRoutesToPool());
    EXPECT_EQ(poolInt(pool, ConfigKey::RouteCount), kMaxRoutes);
    EXPECT_EQ(poolText(pool, routeKey(kMaxRoutes - 1)), "1;1;1;2;");
}

// ---------------------------------------------------------------------------------------------
// the grid cells

TEST_F(RouteCompilerTest, UntouchedNewRowGivesThreeSyntaxErrors)
{
    // The cells are enabled flag, source channel, streams, destinations and notes. The second
    // row's "select" is not a number, and both of its lists are empty, which the syntax does not
    // allow.
    const std::vector<RouteGridRow> rows = {
        {"1", "1", "0-3", "2", ""},
        {"", "select", "", "", ""},
    };
    EXPECT_FALSE(compiler.readRoutesFromGrid(rows, true));
    EXPECT_EQ(errorsOf(compiler), (std::vector<wxString>{
                                      "Route B: Source channel is not a valid number",
                                      "Route B: Source stream specification badly formatted",
                                      "Route B: Destination channel specification badly formatted",
                                  }));
    // The faulty row is still stored, with source 0 and not enabled, so the routes keep the same
    // positions as the grid rows.
    ASSERT_EQ(compiler.getRoutes().size(), 2u);
    EXPECT_FALSE(compiler.getRoutes()[1].enabled);
    EXPECT_EQ(compiler.getRoutes()[1].sourceChannel, 0);
}

TEST_F(RouteCompilerTest, GridRowsBecomeRoutesOnlyWhenStored)
{
    // A route already in the compiler shows whether reading the grid touches the table.
    compiler.setRoutes({route(4, "9", "9")});
    const std::vector<RouteGridRow> rows = {
        {"1", "2", "1-3,7", "4,5", "a;b"},
        {"0", "6", "0", "1,", ""},
    };
    // With false as the second argument the rows are only checked, so the old route must still be
    // there.
    EXPECT_TRUE(compiler.readRoutesFromGrid(rows, false));
    ASSERT_EQ(compiler.getRoutes().size(), 1u);
    EXPECT_EQ(compiler.getRoutes()[0].sourceChannel, 4);

    // With true the rows replace the whole table; they are not added to it.
    EXPECT_TRUE(compiler.readRoutesFromGrid(rows, true));
    EXPECT_EQ(compiler.getErrorCount(), 0);
    ASSERT_EQ(compiler.getRoutes().size(), 2u);
    const RouteRecord& first = compiler.getRoutes()[0];
    EXPECT_TRUE(first.enabled);
    EXPECT_EQ(first.sourceChannel, 2);
    EXPECT_EQ(first.sourceStreams, "1-3,7");
    EXPECT_EQ(first.destinationChannels, "4,5");
    EXPECT_EQ(first.notes, "a;b");
    EXPECT_FALSE(compiler.getRoutes()[1].enabled);
}

TEST_F(RouteCompilerTest, BadlyFormattedListsAreStoredEmpty)
{
    // A space before the comma and a range without an end are both refused. The source channel and
    // the notes of the same row are kept.
    EXPECT_FALSE(compiler.readRoutesFromGrid({{"1", "3", "1 ,2", "2-", "n"}}, true));
    EXPECT_EQ(errorsOf(compiler), (std::vector<wxString>{
                                      "Route A: Source stream specification badly formatted",
                                      "Route A: Destination channel specification badly formatted",
                                  }));
    ASSERT_EQ(compiler.getRoutes().size(), 1u);
    EXPECT_EQ(compiler.getRoutes()[0].sourceChannel, 3);
    EXPECT_EQ(compiler.getRoutes()[0].sourceStreams, "");
    EXPECT_EQ(compiler.getRoutes()[0].destinationChannels, "");
    EXPECT_EQ(compiler.getRoutes()[0].notes, "n");
}

// A route longer than its pool item takes would be saved but refused when the file is loaded, so
// the grid refuses it first. Each ";" of the notes is stored as a ten-character marker.
TEST_F(RouteCompilerTest, RowLongerThanItsStoredRouteCanBeIsASyntaxError)
{
    const wxString stored = "1;1;0-255;2;"; // 12 characters before the notes
    // The limit lies at 255 stored characters: 12 + 243 is 255 and fits, 244 makes 256 and does
    // not. With a semicolon in front the sum is 12 + 10 + 233 = 255, and one more is again too
    // long.
    const struct {
        wxString notes;
        bool fits;
    } cases[] = {
        {wxString('x', 243), true},
        {wxString('x', 244), false},
        {";" + wxString('x', 233), true},
        {";" + wxString('x', 234), false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.notes.length());
        // The row is stored even when it is refused, so the checks below can measure it and push
        // it through a file.
        EXPECT_EQ(compiler.readRoutesFromGrid({{"1", "1", "0-255", "2", row.notes}}, true), row.fits);
        if (!row.fits) {
            EXPECT_EQ(errorsOf(compiler),
                      std::vector<wxString>{"Route A: Too long to be stored, shorten its notes or lists"});
        }
        ASSERT_EQ(compiler.getRoutes().size(), 1u);
        // The semicolon is already counted once in the length of the notes, so its marker adds
        // nine more.
        EXPECT_EQ(storedRouteText(compiler.getRoutes()[0]).length(),
                  stored.length() + row.notes.length() + (row.notes[0] == ';' ? 9 : 0));

        // Stored anyway, exactly what fits is loaded again from the saved file.
        compiler.writeRoutesToPool();
        // The pool is saved and loaded into a fresh one because the limit shows on loading; the
        // pool that wrote the file proves nothing.
        wxMemoryOutputStream file;
        ASSERT_EQ(pool.writeValuesToStream(file), ConfigPoolStatus::noError);
        ConfigurationPool loaded;
        buildConfigurationPool(loaded);
        wxMemoryInputStream input(file);
        loaded.readValuesFromStream(input); // incomplete: the unused routes are not saved
        // An overlong route is the only thing that should leave an error behind, so a row that
        // fits must load without one.
        EXPECT_EQ(loaded.getErrors().empty(), row.fits);
        RouteCompiler reader(loaded);
        reader.readRoutesFromPool();
        // The size is tested first, as a refused route leaves no element 0 to look at.
        const bool loadedBack = reader.getRoutes().size() == 1 && reader.getRoutes()[0].notes == row.notes;
        EXPECT_EQ(loadedBack, row.fits);
    }
}

TEST(RouteListText, AcceptsNumbersAndRangesSeparatedBySingleCommas)
{
    // The form alone is judged here: "5-1" is accepted although its order is wrong, which
    // compiling reports. A single comma at the end is allowed, and so are leading zeros.
    for (const char* text : {"1", "0-255", "1,2", "1-3,7", "1,", "007", "4-4,5-1,"})
        EXPECT_TRUE(isRouteListText(text)) << text;
    // Every item must start with a digit, a range needs both ends and only two of them, and spaces
    // are refused wherever they stand.
    for (const char* text : {"", ",", ",1", "1,,2", "1 ,2", " 1", "1 ", "1-", "-1", "1-2-3", "a", "1;2", "1,-"})
        EXPECT_FALSE(isRouteListText(text)) << text;
    // Only the ASCII digits count, not other characters that Unicode classes as digits.
    EXPECT_FALSE(isRouteListText(wxString::FromUTF8("\xef\xbc\x91"))); // a full-width digit one
}

// The list check must agree with the extended regular expression the grid's lists are defined
// by, over every short text made of the characters that matter.
TEST(RouteListText, AgreesWithTheListPattern)
{
    // One or more items, each a range or a number, each followed by a comma or by the end of the
    // text. This is what permits the comma at the end but no empty item.
    wxRegEx pattern("^((([0-9]+-[0-9]+)|([0-9]+))(,|$))+$", wxRE_EXTENDED);
    ASSERT_TRUE(pattern.IsValid());
    // The two ends of the digit range, both separators, and a space and a letter that must be
    // refused.
    const wxString alphabet = "09-, x";
    // Starts with the empty text, which is compared as well and is the seed for all longer ones.
    std::vector<wxString> texts = {""};
    // Each round takes the texts of the current length, found between begin and end, and appends
    // every character of the alphabet to each. Five rounds give 1 + 6 + 36 + 216 + 1296 + 7776 =
    // 9331 texts.
    for (std::size_t begin = 0, length = 0; length < 5; ++length) {
        // Fixed before the inner loops, because they lengthen the vector and would otherwise never
        // reach its end.
        const std::size_t end = texts.size();
        for (std::size_t i = begin; i < end; ++i)
            for (wxUniChar c : alphabet)
                texts.push_back(texts[i] + c);
        // The texts just added become the ones to extend in the next round.
        begin = end;
    }
    // Guards the generator itself: with too few texts the comparison below would pass while
    // testing little.
    ASSERT_GT(texts.size(), 9000u);
    for (const wxString& text : texts)
        ASSERT_EQ(isRouteListText(text), pattern.Matches(text)) << "'" << text << "'";
}

} // namespace
