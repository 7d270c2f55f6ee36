// Languages: names of Windows locale identifiers, the combo's content and the
// language filter on the model table.
#include "selection/LanguageSelection.h"
#include "selection_helpers.h"

#include <gtest/gtest.h>

namespace brevant {
namespace {

using test::model;
using test::visibleModels;

// Known identifiers give "language (country)" in the requested display language, here "en". Any
// identifier that cannot be resolved, including 0, a negative value and 0x9999, gives "<unknown>".
TEST(LocaleDisplayName, NamesFromIcu) {
    const struct { int lcid; const char* name; } cases[] = {
        {1040, "Italian (Italy)"},
        {1033, "English (United States)"},
        {2057, "English (United Kingdom)"},
        {0x9999, "<unknown>"},
        {0, "<unknown>"},
        {-1, "<unknown>"},
    };
    for (const auto& c : cases) EXPECT_EQ(localeDisplayName(c.lcid, "en"), QString(c.name)) << c.lcid;
}

// languageComboFor reads each list entry as an integer identifier. Names follow the list order,
// with current at 0 and the combo enabled. A numeric but unknown identifier keeps its slot as
// "<unknown>". If any entry is not an integer, a word or an empty string alike, the whole list
// becomes one disabled "Default Language" item with no identifiers. An empty list gives no items,
// current -1 and an enabled combo.
TEST(LanguageCombo, ContentFromLanguageList) {
    const struct {
        const char* name;
        QStringList list;
        QStringList names;
        QList<int> lcids;
        int current;
        bool enabled;
    } cases[] = {
        {"two languages in list order", {"1040", "1033"}, {"Italian (Italy)", "English (United States)"}, {1040, 1033}, 0, true},
        {"unknown identifier keeps its place", {"1033", "39321"}, {"English (United States)", "<unknown>"}, {1033, 39321}, 0, true},
        {"entry that is no integer", {"1040", "it"}, {"Default Language"}, {}, 0, false},
        {"empty entry of a null language", {"1040", ""}, {"Default Language"}, {}, 0, false},
        {"empty list", {}, {}, {}, -1, true},
    };
    // Each field of the content is checked on its own, so a failure shows which one differs.
    for (const auto& c : cases) {
        const LanguageComboContent content = languageComboFor(c.list, "en");
        EXPECT_EQ(content.names, c.names) << c.name;
        EXPECT_EQ(content.lcids, c.lcids) << c.name;
        EXPECT_EQ(content.current, c.current) << c.name;
        EXPECT_EQ(content.enabled, c.enabled) << c.name;
    }
}

// Loads rows of the single family F1 and filters on that family's key, so the category filter
// passes every loaded row and any row that is hidden is hidden by the language filter.
class LanguageFilter : public ::testing::Test {
protected:
    // As the CSV loader does: the language list starts empty and the table's
    // before-post rule fills it in order of first appearance.
    void load(const std::vector<std::pair<const char*, int>>& rows) {
        // Both the rows and the identifier list are cleared, so the list is rebuilt only from the
        // rows appended next.
        table.clear();
        table.lcidList().clear();
        for (const auto& [name, lcid] : rows) table.append(model(name, "F1", "", "", lcid));
        table.setFiltered(true);
        table.setCategoryFilter("x", {categoryKey("F1", "", "")});
    }
    ModelTable table;
    // Built on the fixture's table, so every language chosen through it filters that table's rows.
    LanguageSelection languages{table};
};

// Until fill is called no language is active (-1), and rows of every language show.
TEST_F(LanguageFilter, AllLanguagesBeforeAnyChoice) {
    load({{"a", 1040}, {"b", 1033}});
    EXPECT_EQ(languages.activeLcid(), -1);
    EXPECT_EQ(visibleModels(table), QStringList({"a", "b"}));
}

// fill lists identifiers in order of first appearance: 1040, then 1033, with the second 1040 not
// repeated. It then activates the first one. choose takes a combo index, so index 1 selects 1033
// and hides both Italian rows.
TEST_F(LanguageFilter, FirstLanguageAfterFillThenTheChosenOne) {
    load({{"it-1", 1040}, {"en-1", 1033}, {"it-2", 1040}});
    const LanguageComboContent content = languages.fill("en");
    EXPECT_EQ(content.names, QStringList({"Italian (Italy)", "English (United States)"}));
    EXPECT_EQ(languages.activeLcid(), 1040);
    EXPECT_EQ(visibleModels(table), QStringList({"it-1", "it-2"}));

    languages.choose(1);
    EXPECT_EQ(languages.activeLcid(), 1033);
    EXPECT_EQ(visibleModels(table), QStringList({"en-1"}));

    languages.choose(7);  // not an item: the choice stays
    EXPECT_EQ(languages.activeLcid(), 1033);
    EXPECT_EQ(visibleModels(table), QStringList({"en-1"}));
}

// First a normal fill activates Italian. A reload that adds a row with a null identifier then
// makes the list unreadable. The next fill offers only "Default Language", returns the active
// language to -1 and shows rows of every language, including the row with no identifier.
TEST_F(LanguageFilter, UnreadableListLetsEveryLanguageThrough) {
    load({{"it", 1040}});
    languages.fill("en");
    ASSERT_EQ(visibleModels(table), QStringList({"it"}));

    table.clear();
    table.lcidList().clear();
    table.append(model("it", "F1", "", "", 1040));
    ModelRow noLanguage = model("none", "F1", "", "");
    // The null identifier is what gives the language list an entry that cannot be read as an
    // integer.
    noLanguage.setNull(Field::LCID);
    table.append(noLanguage);
    const LanguageComboContent content = languages.fill("en");
    EXPECT_EQ(content.names, QStringList({"Default Language"}));
    EXPECT_EQ(languages.activeLcid(), -1);
    EXPECT_EQ(visibleModels(table), QStringList({"it", "none"}));
}

// The Italian row of family F2 stays hidden although Italian is the active language, because it
// fails the category filter; a row shows only when both filters pass it.
TEST_F(LanguageFilter, CategoryFilterStillApplies) {
    load({{"it", 1040}, {"en", 1033}});
    table.append(model("it-other-family", "F2", "", "", 1040));
    languages.fill("en");
    EXPECT_EQ(visibleModels(table), QStringList({"it"}));
}

} // namespace
} // namespace brevant
