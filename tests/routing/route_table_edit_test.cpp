/*
 * Tests route table edits made straight on a configuration pool: rows go in through addRoute and
 * out through deleteRoute, and the stored route texts are read back to show what was kept. A
 * refused edit has to report its caption and messages and leave the pool as it was. The last test
 * needs no pool: it hands lists of RouteRecord to compareRoutes and checks the label pairs it
 * returns.
 */
#include <gtest/gtest.h>

#include "config/config_schema.h"
#include "routing/route_records.h"
#include "routing/route_table_edit.h"
#include "support/wx_print.h"

// The route table edited a route at a time, with the route setup window's checks, and two tables
// compared route by route.

namespace
{

wxArrayString strings(std::initializer_list<const char*> texts)
{
    wxArrayString list;
    for (const char* text : texts)
        list.Add(text);
    return list;
}

class RouteTableEditTest : public testing::Test
{
protected:
    RouteTableEditTest()
    {
        buildConfigurationPool(pool);
        resetToDefaults(pool, false);
    }

    // Reads as many route items as the stored count says, in table order. Items past the count
    // don't show here, so tests ask isActive for those.
    wxArrayString stored()
    {
        wxArrayString routes;
        for (int i = 0; i < poolInt(pool, ConfigKey::RouteCount); ++i)
            routes.Add(poolText(pool, routeKey(i)));
        return routes;
    }

    // Takes the enabled flag and notes last so they can default, while the row itself starts with
    // the flag.
    RouteTableEdit add(const char* source, const char* streams, const char* destinations,
                       const char* enabled = "1", const char* notes = "")
    {
        return addRoute(pool, {enabled, source, streams, destinations, notes});
    }

    ConfigurationPool pool;
};

TEST_F(RouteTableEditTest, RoutesAreAddedAfterTheOthersAndStored)
{
    EXPECT_TRUE(add("1", "0", "2", "1", "to the radio; west").done);
    // Channel keys count from 0, so index 2 is channel 3. Without the trunk type, streams 1-5
    // would be refused, as the "stream of a user channel" case below shows.
    setPoolText(pool, channelKey(ConfigKey::StreamType, 2), "Trunk");
    const RouteTableEdit second = add("3", "1-5", "4,6", "0");
    EXPECT_TRUE(second.done);
    EXPECT_EQ(second.label, "B");
    // A ";" separates the stored fields, so one typed in the notes is kept as a ten-character
    // sequence instead.
    EXPECT_EQ(stored(), strings({"1;1;0;2;to the radio^#&_@@&_#^ west", "0;3;1-5;4,6;"}));
    EXPECT_TRUE(pool.findItem(routeKey(1))->isActive());
}

TEST_F(RouteTableEditTest, RefusalsCarryTheWindowsMessagesAndStoreNothing)
{
    // Route A gives the duplicate case something to clash with, and makes the refused row B in all
    // the cases.
    ASSERT_TRUE(add("1", "0", "2").done);
    const struct {
        const char* name;
        RouteGridRow row;
        const char* caption;
        std::vector<wxString> messages;
    } cases[] = {
        {"list syntax",
         {"1", "1", "0;1", "2", ""},
         "Syntax Errors Found",
         {"Route B: Source stream specification badly formatted"}},
        {"channel not a number",
         {"1", "x", "0", "", ""},
         "Syntax Errors Found",
         {"Route B: Source channel is not a valid number",
          "Route B: Destination channel specification badly formatted"}},
        {"stream of a user channel",
         {"1", "3", "1-5", "4", ""},
         "Route Errors Found",
         {"Route B : Source stream (1) not available on channel 3"}},
        {"duplicate",
         {"1", "1", "0", "2", ""},
         "Route Errors Found",
         {"Route B :  Duplicated route (SOURCE ch:1 sid:0, DESTINATION ch:2)  is included in route A"}},
        {"destination out of range",
         {"1", "1", "0", "7", ""},
         "Route Errors Found",
         {"Route B : Specified destination channel (7) outside range (1 to 6)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RouteTableEdit edit = addRoute(pool, c.row);
        EXPECT_FALSE(edit.done);
        EXPECT_EQ(edit.caption, c.caption);
        EXPECT_EQ(std::vector<wxString>(edit.messages.begin(), edit.messages.end()), c.messages);
        // Still route A alone, so the next case starts from the same table.
        EXPECT_EQ(stored(), strings({"1;1;0;2;"}));
    }
    EXPECT_EQ(addRoute(pool, {"1", "1", "0", "2", ""}).message, "1 errors found in route table.\n");
    // A disabled route is never compiled, as in the window: only its syntax is checked.
    EXPECT_TRUE(add("1", "0", "2", "0").done);
}

TEST_F(RouteTableEditTest, TheTableHoldsFiftyTwoRoutes)
{
    setPoolText(pool, channelKey(ConfigKey::StreamType, 0), "Trunk");
    // The routes differ by stream, 0 to 51, so none is a duplicate. The formatted temporary lives
    // until the whole statement ends, which keeps its c_str() valid during add.
    for (int i = 0; i < kMaxRoutes; ++i)
        ASSERT_TRUE(add("1", wxString::Format("%d", i).c_str(), "2").done) << i;
    // Stream 200 isn't in the table yet, so fullness is what refuses this route.
    const RouteTableEdit full = add("1", "200", "2");
    EXPECT_FALSE(full.done);
    EXPECT_EQ(full.caption, "Route Table Is Full");
    EXPECT_EQ(full.message, "Route table is full.");
}

TEST_F(RouteTableEditTest, DeletingMovesTheLaterRoutesUp)
{
    setPoolText(pool, channelKey(ConfigKey::StreamType, 0), "Trunk");
    for (const char* stream : {"0", "1", "2"})
        ASSERT_TRUE(add("1", stream, "2").done);
    // Labels are accepted in lower case and reported back in upper case.
    const RouteTableEdit deleted = deleteRoute(pool, "b");
    EXPECT_TRUE(deleted.done);
    EXPECT_EQ(deleted.label, "B");
    EXPECT_EQ(stored(), strings({"1;1;0;2;", "1;1;2;2;"}));
    // The count is now 2, so the vacated third item has to be checked directly.
    EXPECT_FALSE(pool.findItem(routeKey(2))->isActive());

    const RouteTableEdit missing = deleteRoute(pool, "C");
    EXPECT_FALSE(missing.done);
    EXPECT_EQ(missing.message, "There is no route C: the table has routes A to B.");
    // The second deletion of A removes the former B, which moved up, and leaves the table empty.
    ASSERT_TRUE(deleteRoute(pool, "A").done);
    ASSERT_TRUE(deleteRoute(pool, "A").done);
    EXPECT_EQ(deleteRoute(pool, "A").message, "There is no route A: the table has no routes.");
}

// Each difference as "firstLabel>secondLabel".
std::vector<std::string> labels(const std::vector<RouteDifference>& differences)
{
    // A route missing on one side has an empty label there: "B>" was removed, ">E" was added.
    std::vector<std::string> text;
    for (const RouteDifference& difference : differences)
        text.push_back((difference.firstLabel + ">" + difference.secondLabel).ToStdString());
    return text;
}

TEST(CompareRoutes, AnInsertedOrDeletedRouteIsThatRouteAlone)
{
    const std::vector<RouteRecord> table = {route(1, "0"), route(1, "1"), route(1, "2"), route(1, "3")};
    EXPECT_TRUE(compareRoutes(table, table).empty());

    std::vector<RouteRecord> deleted = table;
    deleted.erase(deleted.begin() + 1);
    const std::vector<RouteDifference> removed = compareRoutes(table, deleted);
    // Compared position by position, C and D would differ as well, since they moved up by one.
    EXPECT_EQ(labels(removed), std::vector<std::string>{"B>"});
    EXPECT_FALSE(removed[0].second.has_value());
    EXPECT_EQ(labels(compareRoutes(deleted, table)), std::vector<std::string>{">B"});

    std::vector<RouteRecord> changed = table;
    changed[2].enabled = false;
    changed.push_back(route(2, "9"));
    const std::vector<RouteDifference> differences = compareRoutes(table, changed);
    // Switching a route off keeps it paired with itself as C>C, not reported as one removal and
    // one addition.
    EXPECT_EQ(labels(differences), (std::vector<std::string>{"C>C", ">E"}));
    EXPECT_TRUE(differences[0].first->enabled);
    EXPECT_FALSE(differences[0].second->enabled);

    EXPECT_EQ(labels(compareRoutes(table, {})), (std::vector<std::string>{"A>", "B>", "C>", "D>"}));
}

} // namespace
