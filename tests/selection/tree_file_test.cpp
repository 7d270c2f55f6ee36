// The category tree file: lines and node ids from triples, the file on disk, and the
// indentation rule that turns lines back into nodes.
#include "selection/CategoryTree.h"
#include "core/Feedback.h"
#include "selection_helpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace brevant {
namespace {

using test::triple;

// The ids expected for one tree line; an empty string stands for an id the line lacks.
struct IdRow {
    QString fam, grp, sub;
};

// One builder case: the triples in the order given to the builder, the tab-indented lines expected
// back, and the ids that must go with each of those lines.
struct TreeLinesCase {
    const char* name;
    std::vector<CategoryTriple> triples;   // in build order
    QStringList lines;
    std::vector<IdRow> ids;
};

void PrintTo(const TreeLinesCase& c, std::ostream* os) { *os << c.name; }

class TreeLinesTest : public ::testing::TestWithParam<TreeLinesCase> {};

// Lines and ids must stay in step: all three id lists have one entry per line, and index i of each
// list describes line i.
TEST_P(TreeLinesTest, LinesAndIdsStayInStep) {
    const TreeLinesCase& c = GetParam();
    const CategoryTreeLines built = buildCategoryTreeLines(c.triples);
    EXPECT_EQ(built.lines, c.lines);
    // The sizes are asserted, so a mismatch stops the test before the loop indexes past the end.
    ASSERT_EQ(built.ids.count(), int(c.ids.size()));
    ASSERT_EQ(built.ids.IdGruppo.size(), built.ids.IdFamiglia.size());
    ASSERT_EQ(built.ids.IdSottogruppo.size(), built.ids.IdFamiglia.size());
    for (int i = 0; i < built.ids.count(); ++i) {
        EXPECT_EQ(built.ids.IdFamiglia[i], c.ids[size_t(i)].fam) << "line " << i;
        EXPECT_EQ(built.ids.IdGruppo[i], c.ids[size_t(i)].grp) << "line " << i;
        EXPECT_EQ(built.ids.IdSottogruppo[i], c.ids[size_t(i)].sub) << "line " << i;
    }
}

// The builder keeps the order of its input, so F2 Chains comes before F1 Rings. Each family, group
// and subgroup gets a line indented by its depth in tabs, written again whenever its parent
// changes. A triple with an empty subgroup followed by one with a subgroup shares one group line.
// Groups with an empty family gather under "No Family", and subgroups with an empty group under
// "No Group", whose ids hold only the family. CR LF and LF inside a description each become one
// blank. No triples give no lines.
INSTANTIATE_TEST_SUITE_P(
    Triples, TreeLinesTest,
    ::testing::Values(
        TreeLinesCase{"FamiliesGroupsAndSubgroups",
                      {triple("F2", "Chains"), triple("F1", "Rings", "G1", "Gold"),
                       triple("F1", "Rings", "G1", "Gold", "S1", "Plain"), triple("F1", "Rings", "G2", "Silver")},
                      {"Chains", "Rings", "\tGold", "\t\tPlain", "\tSilver"},
                      {{"F2", "", ""}, {"F1", "", ""}, {"F1", "G1", ""}, {"F1", "G1", "S1"}, {"F1", "G2", ""}}},
        TreeLinesCase{"NoFamilyGathersGroupsWithoutFamily",
                      {triple("", "", "G1", "Gold"), triple("", "", "G2", "Silver", "S1", "Plain"),
                       triple("F1", "Rings", "G1", "Gold")},
                      {"No Family", "\tGold", "\tSilver", "\t\tPlain", "Rings", "\tGold"},
                      {{"", "", ""}, {"", "G1", ""}, {"", "G2", ""}, {"", "G2", "S1"}, {"F1", "", ""}, {"F1", "G1", ""}}},
        TreeLinesCase{"FamiliesDifferingInCaseStayApart",
                      {triple("F1", "Rings", "G1", "Gold"), triple("F9", "RINGS", "G1", "Gold")},
                      {"Rings", "\tGold", "RINGS", "\tGold"},
                      {{"F1", "", ""}, {"F1", "G1", ""}, {"F9", "", ""}, {"F9", "G1", ""}}},
        TreeLinesCase{"EmptySubgroupThenSubgroupGivesOneGroupLine",
                      {triple("F1", "Rings", "G1", "Gold"), triple("F1", "Rings", "G1", "Gold", "S1", "Plain")},
                      {"Rings", "\tGold", "\t\tPlain"},
                      {{"F1", "", ""}, {"F1", "G1", ""}, {"F1", "G1", "S1"}}},
        TreeLinesCase{"SameGroupNameUnderNextFamilyIsWrittenAgain",
                      {triple("F1", "Chains", "G1", "Gold", "S1", "Plain"), triple("F2", "Rings", "G1", "Gold", "S1", "Plain")},
                      {"Chains", "\tGold", "\t\tPlain", "Rings", "\tGold", "\t\tPlain"},
                      {{"F1", "", ""}, {"F1", "G1", ""}, {"F1", "G1", "S1"}, {"F2", "", ""}, {"F2", "G1", ""}, {"F2", "G1", "S1"}}},
        TreeLinesCase{"SameSubgroupNameUnderNextGroupIsWrittenAgain",
                      {triple("F1", "Rings", "G1", "Gold", "S1", "Plain"), triple("F1", "Rings", "G2", "Silver", "S1", "Plain")},
                      {"Rings", "\tGold", "\t\tPlain", "\tSilver", "\t\tPlain"},
                      {{"F1", "", ""}, {"F1", "G1", ""}, {"F1", "G1", "S1"}, {"F1", "G2", ""}, {"F1", "G2", "S1"}}},
        TreeLinesCase{"SubgroupsWithoutGroupShareOneNoGroupLine",
                      {triple("F1", "Rings", "", "", "S1", "Plain"), triple("F1", "Rings", "", "", "S2", "Twisted"),
                       triple("F1", "Rings", "G1", "Gold")},
                      {"Rings", "\tNo Group", "\t\tPlain", "\t\tTwisted", "\tGold"},
                      {{"F1", "", ""}, {"F1", "", ""}, {"F1", "", "S1"}, {"F1", "", "S2"}, {"F1", "G1", ""}}},
        TreeLinesCase{"LineBreakInsideDescriptionKeepsOneLine",
                      {triple("F1", "Rings\r\nand bands", "G1", "Gold\nwhite")},
                      {"Rings and bands", "\tGold white"},
                      {{"F1", "", ""}, {"F1", "G1", ""}}},
        TreeLinesCase{"NoTriplesNoLines", {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// sortedByDescription orders the triples by description without regard to case, which puts
// "Chains" before "rings" and "gold" before "Silver". The triples are added in a different order,
// so the result's order comes from the table. The subgroup triple added before its group triple
// still yields a single gold line.
TEST(TreeLinesFromTripleTable, SortedWithoutRegardToCase) {
    CategoryTripleTable table;
    table.addIfMissing(triple("F1", "rings", "G2", "Silver"));
    table.addIfMissing(triple("F1", "rings", "G1", "gold", "S1", "Plain"));
    table.addIfMissing(triple("F2", "Chains"));
    table.addIfMissing(triple("F1", "rings", "G1", "gold"));
    const CategoryTreeLines built = buildCategoryTreeLines(table.sortedByDescription());
    EXPECT_EQ(built.lines, QStringList({"Chains", "rings", "\tgold", "\t\tPlain", "\tSilver"}));
}

// The second write is shorter than the first, so leftover bytes would show if the file were not
// replaced. Every line ends with CR LF, the last one included.
TEST(TreeFile, WrittenWithCrLfAndReplacedOnEveryBuild) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("brevant.tree");
    writeCategoryTreeFile(path, {"A long first build", "\tGold", "\t\tPlain", "\tSilver"});
    writeCategoryTreeFile(path, {"Chains", "\tGold"});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Chains\r\n\tGold\r\n"));
}

// A folder sitting at the file's path makes the write throw a UserError. Its message starts with
// the fixed text and contains the absolute path.
TEST(TreeFile, FolderInPlaceOfFileIsReportedWithItsPath) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("brevant.tree");
    ASSERT_TRUE(QDir().mkdir(path));
    try {
        writeCategoryTreeFile(path, {"Chains"});
        // Reached only when the write returned without throwing.
        FAIL() << "no error for a folder";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().startsWith("Cannot create file \"")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QDir(path).absolutePath())) << e.message().toStdString();
    }
}

// ---------------------------------------------------------------- indentation rule

struct IndentCase {
    const char* name;
    QStringList lines;
    std::vector<std::pair<QString, int>> nodes;  // text and parent index
    QString error;                               // empty when none
};

void PrintTo(const IndentCase& c, std::ostream* os) { *os << c.name; }

class IndentationTest : public ::testing::TestWithParam<IndentCase> {};

// Besides text and parent, each node's depth must equal its parent's depth plus one, or 0 for a
// top-level node.
TEST_P(IndentationTest, NodesAndError) {
    const IndentCase& c = GetParam();
    const IndentedTree tree = parseIndentedLines(c.lines);
    ASSERT_EQ(tree.nodes.size(), c.nodes.size());
    for (size_t i = 0; i < c.nodes.size(); ++i) {
        EXPECT_EQ(tree.nodes[i].text, c.nodes[i].first) << "node " << i;
        EXPECT_EQ(tree.nodes[i].parent, c.nodes[i].second) << "node " << i;
        const int parent = tree.nodes[i].parent;
        EXPECT_EQ(tree.nodes[i].depth, parent < 0 ? 0 : tree.nodes[size_t(parent)].depth + 1);
    }
    // A missing error reads as an empty string, so it matches the cases that expect no error.
    EXPECT_EQ(tree.error.value_or(QString()), c.error);
}

// Each leading tab or blank counts as one level. A line may go at most one level deeper than the
// line before it, and back any number of levels. A line that is too deep stops parsing with an
// error naming its level and text, and the nodes read before it are kept. For example, "  \tOld"
// is level 3 after " Bands" at level 1, so it fails. The first line is top level whatever its
// indentation.
INSTANTIATE_TEST_SUITE_P(
    Lines, IndentationTest,
    ::testing::Values(
        IndentCase{"Nested", {"Chains", "Rings", "\tGold", "\t\tPlain", "\tSilver"},
                   {{"Chains", -1}, {"Rings", -1}, {"Gold", 1}, {"Plain", 2}, {"Silver", 1}}, ""},
        IndentCase{"BackTwoLevelsToTop", {"Rings", "\tGold", "\t\tPlain", "Chains", "\tGold"},
                   {{"Rings", -1}, {"Gold", 0}, {"Plain", 1}, {"Chains", -1}, {"Gold", 3}}, ""},
        IndentCase{"BlanksCountAsLevels", {"Rings", " Bands", "  \tOld"},
                   {{"Rings", -1}, {"Bands", 0}}, "Invalid level (3) for item \"Old\""},
        IndentCase{"TooDeepStopsAndKeepsEarlierNodes", {"Rings", "\tGold", "\t\t\tPlain", "\tSilver"},
                   {{"Rings", -1}, {"Gold", 0}}, "Invalid level (3) for item \"Plain\""},
        IndentCase{"SubgroupRightBelowFamily", {"Rings", "\t\tPlain"},
                   {{"Rings", -1}}, "Invalid level (2) for item \"Plain\""},
        IndentCase{"FirstLineIsTopLevelWhateverItsLevel", {"\t\tPlain", "Rings"},
                   {{"Plain", -1}, {"Rings", -1}}, ""},
        IndentCase{"Empty", {}, {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The triples include a group without a family and the same subgroup under two groups. The "No
// Family" line and the lines written again therefore also have to parse back at the depth their
// ids imply.
TEST(IndentationRule, ReadsBackWhatTheBuilderWrites) {
    const CategoryTreeLines built = buildCategoryTreeLines(
        {triple("", "", "G1", "Gold"), triple("F1", "Rings", "G1", "Gold", "S1", "Plain"),
         triple("F1", "Rings", "G2", "Silver", "S1", "Plain")});
    const IndentedTree tree = parseIndentedLines(built.lines);
    EXPECT_FALSE(tree.error.has_value());
    ASSERT_EQ(int(tree.nodes.size()), built.ids.count());
    // A node's depth says which ids it stands for: a family has no group id, a group
    // no subgroup id.
    for (int i = 0; i < built.ids.count(); ++i) {
        const int depth = tree.nodes[size_t(i)].depth;
        EXPECT_EQ(built.ids.IdGruppo[i].isEmpty(), depth == 0) << "node " << i;
        EXPECT_EQ(built.ids.IdSottogruppo[i].isEmpty(), depth < 2) << "node " << i;
    }
}

} // namespace
} // namespace brevant
