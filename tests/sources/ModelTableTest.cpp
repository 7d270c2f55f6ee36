// The model table: field storage, the before-post rule, sorting, filters, display
// updates, and the description dictionaries.
#include "sources/CategoryIds.h"
#include "sources/ModelTable.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <random>

using namespace brevant;

namespace {

// The section sign U+00A7 closes each part of a category key in the expected values, for example
// "F1§G1§".
const QString kSection(QChar(0x00A7));

// Fills the four required key fields and LCID 1040. Family, group and subgroup are set only when
// passed, so omitted ones stay null.
ModelRow model(const QString& articolo, const QString& fam = QString(), const QString& grp = QString(),
               const QString& sub = QString()) {
    ModelRow r;
    r.setText(Field::ARTICOLO, articolo);
    r.setText(Field::ID_ANB_ART_METALLI, QStringLiteral("AU"));
    r.setNumber(Field::TITOLO, 750);
    r.setText(Field::ID_ANB_ART_COLORI, QStringLiteral("RO"));
    if (!fam.isNull()) r.setText(Field::ID_ANB_ART_FAMIGL, fam);
    if (!grp.isNull()) r.setText(Field::ID_ANB_ART_GRUPPI, grp);
    if (!sub.isNull()) r.setText(Field::ID_ANB_ART_SOT_GRU, sub);
    r.setNumber(Field::LCID, 1040);
    return r;
}

// Each case writes size + 10 characters and expects exactly size back. The field's declared size
// is checked too, so a change to the definitions shows up here.
TEST(ModelRow, CutsTextsToTheirSize) {
    struct Case {
        Field field;
        int size;
    } const cases[] = {
        {Field::ARTICOLO, 50}, {Field::ID_ANB_ART_METALLI, 2}, {Field::DESCRIZIONE_ARTICOLO, 8152},
        {Field::COMM_UNITA_CALCOLO, 1}, {Field::SIMBOLO_1, 7}, {Field::UNITA_CALCOLO_MANIF_C, 2},
        {Field::PATH_RELATIVA, 255}, {Field::CODICE_BARRE, 50}, {Field::ID_ANB_ART_FAMIGL, 6},
    };
    ModelRow r;
    // All fields are written before any is read, so one field's cutting cannot hide damage to
    // another.
    for (const auto& c : cases) r.setText(c.field, QString(c.size + 10, QLatin1Char('x')));
    for (const auto& c : cases) {
        EXPECT_EQ(r.text(c.field), QString(c.size, QLatin1Char('x'))) << fieldDef(c.field).name;
        EXPECT_EQ(fieldDef(c.field).size, c.size);
    }
}

TEST(ModelRow, KeepsEveryFieldApartWhenSetInAnyOrder) {
    ModelRow r;
    // Set text fields backwards and forwards so that every slot moves around.
    for (int i = FieldCount - 1; i >= 0; --i)
        if (isTextType(fieldDef(Field(i)).type)) r.setText(Field(i), QStringLiteral("v%1").arg(i));
    for (int i = 0; i < FieldCount; ++i)
        if (isTextType(fieldDef(Field(i)).type)) r.setText(Field(i), QStringLiteral("w%1").arg(i).left(fieldDef(Field(i)).size));
    // Nulling a field that holds text makes it null, and text() then returns a null QString.
    r.setNull(Field::DESCRIZIONE_GRUPPO);
    for (int i = 0; i < FieldCount; ++i) {
        const Field f = Field(i);
        if (!isTextType(fieldDef(f).type)) continue;
        if (f == Field::DESCRIZIONE_GRUPPO) {
            EXPECT_TRUE(r.isNull(f));
            EXPECT_EQ(r.text(f), QString());
        } else {
            EXPECT_EQ(r.text(f), QStringLiteral("w%1").arg(i).left(fieldDef(f).size)) << fieldDef(f).name;
        }
    }
    // A value taken from the row itself.
    r.setText(Field::DESCRIZIONE_ARTICOLO, r.textView(Field::ARTICOLO));
    EXPECT_EQ(r.text(Field::DESCRIZIONE_ARTICOLO), r.text(Field::ARTICOLO));
}

TEST(ModelRow, TellsNullFromEmptyAndZero) {
    // A new row has every field null. An empty text or a zero number makes a field non-null, and
    // setNull restores null with number() returning 0.0.
    ModelRow r;
    EXPECT_TRUE(r.isNull(Field::ITEMSORT));
    r.setText(Field::ITEMSORT, QString());
    EXPECT_FALSE(r.isNull(Field::ITEMSORT));
    EXPECT_TRUE(r.isNull(Field::COSTO));
    r.setNumber(Field::COSTO, 0);
    EXPECT_FALSE(r.isNull(Field::COSTO));
    r.setNull(Field::COSTO);
    EXPECT_TRUE(r.isNull(Field::COSTO));
    EXPECT_EQ(r.number(Field::COSTO), 0.0);
}

TEST(ModelRow, RoundsDecimalsToTheirScale) {
    // TITOLO keeps two decimals, so 20 * 1000 / 24 = 833.333… is stored as 833.33. COEFF_DI_CALO_1
    // 1.005001 rounds up to 1.01. COSTO keeps six decimals. COMM_PREZZO_1 keeps every digit. LCID
    // 1040.9 becomes 1040, so integers are cut rather than rounded.
    struct Case {
        Field field;
        double in, stored;
    } const cases[] = {
        {Field::TITOLO, 20 * 1000.0 / 24, 833.33},
        {Field::TITOLO, 750, 750},
        {Field::COEFF_DI_CALO_1, 1.005001, 1.01},
        {Field::COSTO, 1.23456789, 1.234568},
        {Field::COMM_PREZZO_1, 1.23456789, 1.23456789},   // a float keeps its digits
        {Field::LCID, 1040.9, 1040},
    };
    for (const auto& c : cases) {
        ModelRow r;
        r.setNumber(c.field, c.in);
        EXPECT_DOUBLE_EQ(r.number(c.field), c.stored) << fieldDef(c.field).name;
    }
}

TEST(ModelRow, HoldsDatesToTheMillisecond) {
    ModelRow r;
    // The 250 milliseconds must survive the round trip.
    const QDateTime t(QDate(2020, 3, 9), QTime(14, 5, 33, 250));
    r.setDateTime(Field::DATA_CREAZIONE, t);
    EXPECT_EQ(r.dateTime(Field::DATA_CREAZIONE), t);
}

// makeNull picks between setNull and an empty text. message is the exact what() text expected from
// RequiredFieldError.
struct RequiredCase {
    Field field;
    bool makeNull;   // else empty text
    const char* message;
};

TEST(ModelTable, RefusesARowWithoutAKeyField) {
    const RequiredCase cases[] = {
        {Field::ARTICOLO, false, "Field 'ARTICOLO' must have a value"},
        {Field::ARTICOLO, true, "Field 'ARTICOLO' must have a value"},
        {Field::ID_ANB_ART_METALLI, true, "Field 'ID_ANB_ART_METALLI' must have a value"},
        {Field::TITOLO, true, "Field 'TITOLO' must have a value"},
        {Field::ID_ANB_ART_COLORI, false, "Field 'ID_ANB_ART_COLORI' must have a value"},
    };
    for (const auto& c : cases) {
        ModelTable t;
        ModelRow r = model(QStringLiteral("M1"), QStringLiteral("F9"));
        // Both a null field and an empty text must be refused.
        if (c.makeNull) r.setNull(c.field); else r.setText(c.field, QString());
        try {
            t.append(r);
            ADD_FAILURE() << "stored without " << fieldDef(c.field).name;
        } catch (const RequiredFieldError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // A refused row leaves no row and no triple behind, and the language list keeps its single
        // starting entry "-1".
        EXPECT_EQ(t.rowCount(), 0);
        EXPECT_TRUE(t.triples().rows().empty()) << "a refused row must leave no triple";
        EXPECT_EQ(t.lcidList(), QStringList{"-1"});
    }
}

TEST(ModelTable, BeforePostSetsTheCategoryKeyAndGathersTriples) {
    ModelTable t;
    ModelRow a = model(QStringLiteral("A"), QStringLiteral("F1"), QStringLiteral("G1"));
    a.setText(Field::DESCRIZIONE_FAMIGLIA, QStringLiteral("First"));
    t.append(a);
    t.append(model(QStringLiteral("B"), QStringLiteral("F1"), QStringLiteral("G1")));
    ModelRow c = model(QStringLiteral("C"), QStringLiteral("f1"), QStringLiteral("g1"));
    c.setText(Field::DESCRIZIONE_FAMIGLIA, QStringLiteral("Second"));
    t.append(c);
    t.append(model(QStringLiteral("D"), QStringLiteral("F2")));

    // The key is the family and the group, each followed by kSection, with the original case kept:
    // row 2 keeps "f1§g1§". With no group the key is "F2§§".
    EXPECT_EQ(t.row(0).text(Field::CHIAVE_CATEGORIA), QStringLiteral("F1") + kSection + "G1" + kSection);
    EXPECT_EQ(t.row(2).text(Field::CHIAVE_CATEGORIA), QStringLiteral("f1") + kSection + "g1" + kSection);
    EXPECT_EQ(t.row(3).text(Field::CHIAVE_CATEGORIA), QStringLiteral("F2") + kSection + kSection);
    // F1/G1 and f1/g1 count as one triple, and F2 gives the second. The first appearance supplies
    // the descriptions, so "First" is kept and "Second" is not.
    ASSERT_EQ(t.triples().rows().size(), 2u);
    const CategoryTriple& first = t.triples().rows()[0];
    EXPECT_EQ(first.famiglia, QStringLiteral("F1"));
    EXPECT_EQ(first.gruppo, QStringLiteral("G1"));
    EXPECT_EQ(first.sottogruppo, QString());
    EXPECT_EQ(first.descrFamiglia, QStringLiteral("First"));
    EXPECT_EQ(first.chiaveCategoria, t.row(0).text(Field::CHIAVE_CATEGORIA));
}

// "a"+"bc" and "ab"+"c" would read alike if joined plainly, but the separator keeps them as two
// triples.
TEST(ModelTable, TriplesDoNotRunTogether) {
    ModelTable t;
    t.append(model(QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("bc")));
    t.append(model(QStringLiteral("B"), QStringLiteral("ab"), QStringLiteral("c")));
    EXPECT_EQ(t.triples().rows().size(), 2u);
}

// The list is cleared first so only the appended rows count. Repeats are dropped, and both null
// LCIDs give a single "" entry at the point where the first appeared.
TEST(ModelTable, GathersLanguagesInOrderOfFirstAppearance) {
    ModelTable t;
    t.lcidList().clear();
    const std::optional<int> lcids[] = {1040, 1033, 1040, std::nullopt, std::nullopt, 1031};
    char name = 'A';
    for (const auto& l : lcids) {
        ModelRow r = model(QString(QLatin1Char(name++)));
        if (l) r.setNumber(Field::LCID, *l); else r.setNull(Field::LCID);
        t.append(r);
    }
    EXPECT_EQ(t.lcidList(), (QStringList{"1040", "1033", "", "1031"}));
}

TEST(ModelTable, SortsByModelKeyWithoutRegardToCase) {
    ModelTable t;
    struct Key {
        const char* articolo;
        const char* metal;
        double titolo;
        const char* colour;
        const char* tag;
    } const keys[] = {
        {"b1", "AU", 750, "RO", "b1"},
        {"B1", "au", 375, "RO", "B1-375"},
        {"a9", "AU", 750, "RO", "a9"},
        {"A9", "AG", 750, "RO", "A9-AG"},
        {"b1", "AU", 750, "bi", "b1-bi"},
        {"B1", "AU", 750, "RO", "B1-second"},
    };
    // ITEMSORT carries a tag that names each row, so the sorted order can be read back.
    for (const auto& k : keys) {
        ModelRow r = model(QString::fromLatin1(k.articolo));
        r.setText(Field::ID_ANB_ART_METALLI, QString::fromLatin1(k.metal));
        r.setNumber(Field::TITOLO, k.titolo);
        r.setText(Field::ID_ANB_ART_COLORI, QString::fromLatin1(k.colour));
        r.setText(Field::ITEMSORT, QString::fromLatin1(k.tag));
        t.append(r);
    }
    t.sortByModelKey();
    QStringList order;
    for (int i = 0; i < t.rowCount(); ++i) order << t.row(i).text(Field::ITEMSORT);
    // The key is ARTICOLO, metal, TITOLO and colour, each compared without regard to case. AG
    // sorts before AU, 375 before 750 and "bi" before "RO". The equal rows b1 and B1-second keep
    // their insertion order.
    EXPECT_EQ(order, (QStringList{"A9-AG", "a9", "B1-375", "b1-bi", "b1", "B1-second"}));
}

TEST(ModelTable, SortsLikeUnicodeCaseFoldingWhateverTheCodes) {
    // Codes with long shared beginnings, letters outside ASCII (one of them, the
    // Kelvin sign, folds to an ASCII k) and equal keys, checked against a plain stable
    // sort with Qt's own case-insensitive comparison.
    const QString pieces[] = {QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("\u212A"),
                              QStringLiteral("\u00E9"), QStringLiteral("\u00C9"), QStringLiteral("_"),
                              QStringLiteral("0"), QStringLiteral("ANELLO-ORO-0000"), QStringLiteral("z")};
    const QString metals[] = {QStringLiteral("AU"), QStringLiteral("au"), QStringLiteral("AG")};
    // The fixed seed makes the 3000 generated codes the same on every run. ITEMSORT stores each
    // row's insertion index to identify it after sorting.
    std::mt19937 rng(7);
    ModelTable t;
    std::vector<ModelRow> rows;
    for (int i = 0; i < 3000; ++i) {
        QString code;
        const int n = 1 + int(rng() % 5);
        for (int k = 0; k < n; ++k) code += pieces[rng() % std::size(pieces)];
        ModelRow r = model(code);
        r.setText(Field::ID_ANB_ART_METALLI, metals[rng() % 3]);
        r.setNumber(Field::TITOLO, rng() % 2 ? 750 : 375);
        r.setText(Field::ITEMSORT, QString::number(i));
        t.append(r);
        rows.push_back(r);
    }
    // The reference comparator leaves out colour because model() gives every row "RO".
    // std::stable_sort keeps equal keys in insertion order, as sortByModelKey must.
    std::stable_sort(rows.begin(), rows.end(), [](const ModelRow& a, const ModelRow& b) {
        if (int c = a.textView(Field::ARTICOLO).compare(b.textView(Field::ARTICOLO), Qt::CaseInsensitive)) return c < 0;
        if (int c = a.textView(Field::ID_ANB_ART_METALLI).compare(b.textView(Field::ID_ANB_ART_METALLI), Qt::CaseInsensitive))
            return c < 0;
        return a.number(Field::TITOLO) < b.number(Field::TITOLO);
    });
    t.sortByModelKey();
    ASSERT_EQ(t.rowCount(), int(rows.size()));
    for (int i = 0; i < t.rowCount(); ++i)
        ASSERT_EQ(t.row(i).text(Field::ITEMSORT), rows[size_t(i)].text(Field::ITEMSORT))
            << "position " << i << ": " << t.row(i).text(Field::ARTICOLO).toStdString() << " where "
            << rows[size_t(i)].text(Field::ARTICOLO).toStdString() << " belongs";
}

TEST(ModelTable, ShowsRowsThatPassBothFilters) {
    ModelTable t;
    t.append(model(QStringLiteral("A"), QStringLiteral("1")));
    t.append(model(QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("2")));
    ModelRow c = model(QStringLiteral("C"), QStringLiteral("1"), QStringLiteral("2"));
    c.setNumber(Field::LCID, 1033);
    t.append(c);
    t.append(model(QStringLiteral("D"), QStringLiteral("3")));

    const auto visible = [&] {
        QStringList v;
        for (int i = 0; i < t.visibleCount(); ++i) v << t.visibleRow(i).text(Field::ARTICOLO);
        return v;
    };
    EXPECT_EQ(visible(), (QStringList{"A", "B", "C", "D"}));
    const QString k12 = QStringLiteral("1") + kSection + "2" + kSection;
    // Setting a category filter alone changes nothing until filtering is switched on.
    t.setCategoryFilter(QStringLiteral("filter"), {k12});
    EXPECT_EQ(visible(), (QStringList{"A", "B", "C", "D"})) << "filtering is still off";
    t.setFiltered(true);
    EXPECT_EQ(visible(), (QStringList{"B", "C"}));
    int lcid = 1040;
    // The filter captures lcid by reference. Changing lcid takes effect only after refresh(), as
    // the 1033 step shows.
    t.setRowFilter([&lcid](const ModelRow& r) { return int(r.number(Field::LCID)) == lcid; });
    EXPECT_EQ(visible(), (QStringList{"B"}));
    lcid = 1033;
    t.refresh();
    EXPECT_EQ(visible(), (QStringList{"C"}));
    // An empty key list hides every row.
    t.setCategoryFilter(QStringLiteral("1=0"), {});
    EXPECT_EQ(visible(), QStringList());
}

TEST(ModelTable, TellsListenersAtTheEndOfAnUpdate) {
    ModelTable t;
    QStringList events;
    // The id returned here is what removeListener takes later.
    const int change = t.addChangeListener([&] { events << "change"; });
    t.addUpdateListener([&](bool suspended) { events << (suspended ? "suspend" : "resume"); });
    t.append(model(QStringLiteral("A")));
    EXPECT_EQ(events, QStringList{"change"});

    events.clear();
    // Updates nest. Listeners hear "suspend" once at the outer begin, then "change" only if
    // something changed and "resume" only at the outermost end.
    t.beginUpdate();
    t.beginUpdate();
    // hasPendingChange stays false until a change is made inside the update.
    EXPECT_FALSE(t.hasPendingChange());
    t.append(model(QStringLiteral("B")));
    t.clear();
    EXPECT_TRUE(t.hasPendingChange());
    t.endUpdate();
    EXPECT_EQ(events, QStringList{"suspend"});
    t.endUpdate();
    EXPECT_EQ(events, (QStringList{"suspend", "change", "resume"}));

    events.clear();
    t.beginUpdate();
    t.endUpdate();
    EXPECT_EQ(events, (QStringList{"suspend", "resume"})) << "an update that changed nothing";

    t.removeListener(change);
    events.clear();
    t.append(model(QStringLiteral("C")));
    EXPECT_EQ(events, QStringList());
}

TEST(ModelTable, UpdateRunsTheBeforePostRule) {
    ModelTable t;
    t.append(model(QStringLiteral("A"), QStringLiteral("1")));
    ModelRow edited = t.row(0);
    edited.setText(Field::ID_ANB_ART_GRUPPI, QStringLiteral("7"));
    edited.setNumber(Field::LCID, 1031);
    // update reruns the before-post rule. The key is rebuilt, the new triple 1/7 joins the old one
    // (two in all) and LCID 1031 is added to the list.
    t.update(0, edited);
    EXPECT_EQ(t.row(0).text(Field::CHIAVE_CATEGORIA), QStringLiteral("1") + kSection + "7" + kSection);
    EXPECT_EQ(t.triples().rows().size(), 2u);
    EXPECT_TRUE(t.lcidList().contains(QStringLiteral("1031")));
    // An index past the last row throws std::out_of_range.
    EXPECT_THROW(t.update(5, edited), std::out_of_range);
}

// ------------------------------------------------------------ description ids

TEST(LookupCategoryId, NumbersDescriptionsInOrderOfFirstAppearance) {
    // Ids count up from counter in order of first appearance. Matching is exact, so case and a
    // trailing space give new ids. A null description gives a null id and uses no number.
    // Descriptions are cut to 50 characters, so the 60-character name and its first 50 characters
    // share id 5.
    DescriptionDictionary d;
    int counter = 0;
    const QString longName = QString(60, QLatin1Char('n'));
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Rings"), "1"},
        {QStringLiteral("rings"), "2"},
        {QStringLiteral("Rings"), "1"},
        {QStringLiteral("Rings "), "3"},
        {QStringLiteral("L'oro"), "4"},
        {QStringLiteral("L'oro"), "4"},
        {QString(), QString()},
        {longName, "5"},
        {longName, "5"},
        {longName.left(50), "5"},
    };
    for (const auto& [description, id] : cases) {
        const QString got = lookupCategoryId(d, counter, description);
        EXPECT_EQ(got, id) << description.toStdString();
        EXPECT_EQ(got.isNull(), id.isNull());
    }
    // Five distinct descriptions used five numbers, and the stored entry holds the cut
    // 50-character text.
    EXPECT_EQ(counter, 5);
    ASSERT_EQ(d.entries().size(), 5u);
    EXPECT_EQ(d.entries()[4].description.size(), 50);
}

} // namespace
