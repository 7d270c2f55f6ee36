// The category filter: keys of nodes, the filter text, and what it lets through.
#include "selection/CategoryFilter.h"
#include "selection_helpers.h"

#include <gtest/gtest.h>

namespace brevant {
namespace {

using test::model;
using test::visibleModels;

// The separator placed between the family, group and subgroup ids of every category key. A key
// always holds two of them, so the family-only key "3" is "3" followed by two separators, and a
// row with no family has a key of the two separators alone.
const QString S = QString(QChar(0x00A7));

// One row of the filter text table: the test name that PrintTo shows, the keys given to
// buildCategoryFilterText and the exact text expected back, blanks included.
struct FilterTextCase {
    const char* name;
    QStringList keys;
    QString text;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const FilterTextCase& c, std::ostream* os) { *os << c.name; }

class FilterTextTest : public ::testing::TestWithParam<FilterTextCase> {};

// The comparison is exact, so it also checks the blank before and after each clause and the
// doubled blank that appears where " or " joins two clauses.
TEST_P(FilterTextTest, Text) { EXPECT_EQ(buildCategoryFilterText(GetParam().keys), GetParam().text); }

// An empty key list gives "1=0", a condition no row meets. Each key becomes one parenthesised
// CHIAVE_CATEGORIA comparison, and several keys are joined with or. An apostrophe inside a key is
// doubled so the quoted literal stays whole: O'B becomes 'O''B'. The lambda names each instance
// after its case.
INSTANTIATE_TEST_SUITE_P(
    Keys, FilterTextTest,
    ::testing::Values(
        FilterTextCase{"NoKeySelectsNothing", {}, "1=0"},
        FilterTextCase{"OneKey", {"3" + S + S}, " (CHIAVE_CATEGORIA = '3" + S + S + "') "},
        FilterTextCase{"KeysJoinedWithOr", {"F1" + S + S, "F1" + S + "G1" + S},
                       " (CHIAVE_CATEGORIA = 'F1" + S + S + "')  or (CHIAVE_CATEGORIA = 'F1" + S + "G1" + S + "') "},
        FilterTextCase{"EmptyKeyOfNoFamily", {S + S}, " (CHIAVE_CATEGORIA = '" + S + S + "') "},
        FilterTextCase{"ApostropheDoubled", {"O'B" + S + S}, " (CHIAVE_CATEGORIA = 'O''B" + S + S + "') "}),
    [](const auto& info) { return std::string(info.param.name); });

// nodeCategoryKey reads the ids at the given row and keeps only as many as the depth allows. For
// row 2 (F1, G1, S1), depth 0 gives "F1" and two separators, depth 2 gives all three ids, and
// depth 3 gives the same key as depth 2.
TEST(NodeKey, DepthDecidesWhichIdsCount) {
    // Parallel id lists with one entry per tree line; append takes the family, group and subgroup
    // in that order.
    NodeIdFamGruSottgru ids;
    ids.append("F1", "", "");
    ids.append("F1", "G1", "");
    ids.append("F1", "G1", "S1");
    // A row whose ids are all empty; at depth 0 its key is the two separators alone.
    ids.append("", "", "");
    const struct { int index, depth; QString key; } cases[] = {
        {0, 0, "F1" + S + S},
        {1, 1, "F1" + S + "G1" + S},
        {2, 2, "F1" + S + "G1" + S + "S1"},
        {3, 0, S + S},
        // A group line nested under another family by a leading blank still selects by
        // its own ids.
        {2, 3, "F1" + S + "G1" + S + "S1"},
        // Ids beyond the node's depth are ignored.
        {2, 0, "F1" + S + S},
    };
    // The index and depth are streamed into the message so a failing row can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(nodeCategoryKey(ids, c.index, c.depth), c.key) << c.index << "/" << c.depth;
}

// Five models, one for each kind of key: a family alone, a group, a subgroup under that group, a
// family id with an apostrophe, and no family at all.
class TablesFilter : public ::testing::Test {
protected:
    void SetUp() override {
        table.append(model("family-only", "3", "", ""));
        table.append(model("group", "3", "G1", ""));
        table.append(model("subgroup", "3", "G1", "S1"));
        table.append(model("apostrophe", "O'B", "", ""));
        table.append(model("no-family", "", "", ""));
        // The listener is added after the rows, so the appends in SetUp cannot reach the counter;
        // only changes made in a test body are counted.
        table.addChangeListener([this] { ++changes; });
    }
    ModelTable table;
    int changes = 0;
};

TEST_F(TablesFilter, SelectsExactlyTheKeys) {
    // A family key matches only rows whose group and subgroup are empty. That is why "3" with two
    // separators shows family-only and not the group or subgroup rows of the same family.
    const struct { const char* name; QStringList keys; QStringList visible; } cases[] = {
        {"family node", {"3" + S + S}, {"family-only"}},
        {"group and subgroup", {"3" + S + "G1" + S, "3" + S + "G1" + S + "S1"}, {"group", "subgroup"}},
        {"no family", {S + S}, {"no-family"}},
        {"apostrophe key", {"O'B" + S + S}, {"apostrophe"}},
        // A key that would end the quoted text early selects only what it names.
        {"quote injection", {"x') or (1=1) or ('"}, {}},
        {"nothing", {}, {}},
    };
    // The cases run in order on one table. Since each visible list must match exactly, every call
    // has to replace the filter left by the one before rather than add to it.
    for (const auto& c : cases) {
        setCategoryFilterOnTables(table, c.keys);
        EXPECT_EQ(visibleModels(table), c.visible) << c.name;
        // Filtering stays on even for an empty key list: the "1=0" text hides every row instead of
        // switching filtering off.
        EXPECT_TRUE(table.isFiltered()) << c.name;
        EXPECT_EQ(table.categoryFilterText(), buildCategoryFilterText(c.keys)) << c.name;
        // The triple table is given the same text, so it follows the same keys as the model table.
        EXPECT_EQ(table.triples().filterText(), buildCategoryFilterText(c.keys)) << c.name;
    }
}

// Setting a filter changes the text on both the model table and its triple table, yet the model
// table's listener must be notified only once.
TEST_F(TablesFilter, OneDisplayUpdatePerFilter) {
    // Reset so that only the notifications from this one filter are measured.
    changes = 0;
    setCategoryFilterOnTables(table, {"3" + S + S});
    EXPECT_EQ(changes, 1);
}

} // namespace
} // namespace brevant
