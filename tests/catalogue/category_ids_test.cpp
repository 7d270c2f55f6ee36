// The category ids of a CSV source across runs. A load numbers families, groups and
// subgroups in the order their names first appear in the file; an update keeps models of
// earlier runs, so the models it writes take the catalogue's ids, and the category table
// then holds every category once, under one id.
#include "generation_fixture.h"

#include "sources/CsvModelLoader.h"

#include <sqlite3.h>

namespace brevant::test {
namespace {

struct Model {
    const char* code;
    const char* family;
    const char* group;
    const char* subgroup;
};

// Run 1's file, and run 2's: the rows the other way round, AN001 left out, and a
// family that is new (Bracciali, first in the file) in a new subgroup.
const Model kFirst[] = {{"AN001", "Anelli", "Oro", "Fedi"},
                        {"AN002", "Anelli", "Oro", "Solitari"},
                        {"CO9", "Collane", "Oro", "Catene"},
                        {"OR1", "Orecchini", "Argento", "Lobi"}};
const Model kSecond[] = {{"BR1", "Bracciali", "Argento", "Rigidi"},
                         {"OR1", "Orecchini", "Argento", "Lobi"},
                         {"CO9", "Collane", "Oro", "Catene"},
                         {"AN002", "Anelli", "Oro", "Solitari"}};

class CategoryIds : public GenerationFixture {
protected:
    /// Loads a CSV file of these models with the loader the window uses.
    template <size_t N>
    void load(const Model (&models)[N]) {
        QByteArray csv = "MODEL,BARCODE,LCID,DESCRIPTION,DESCRIPTION_SPEC,SPEC_01,SPEC_02,SPEC_03,SPEC_04,SPEC_05,"
                         "DESCRIPTION_MASK,MM_WIDTH,MM_HEIGHT,FILE_PATH_IMAGE,DESCRIPTION_FAMILY,DESCRIPTION_GROUP,"
                         "DESCRIPTION_SUBGROUP,SPEC_06,SPEC_07,NOTE,TAG\r\n";
        for (const Model& m : models)
            csv += QByteArray(m.code) + ",,1040,Modello " + m.code + ",AU 18KT,,,,,,,,,," + m.family + "," + m.group +
                   "," + m.subgroup + ",,,,\r\n";
        const QString path = dir.filePath(QStringLiteral("models.csv"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(csv);
        f.close();
        CsvModelLoader loader(table, feedback, ui);
        CsvLoadOptions options;
        options.regional = RegionalSettings::comma();
        ASSERT_TRUE(loader.load(path, options).completed) << ui.calls.join(QLatin1Char('\n')).toStdString();
    }

    /// ANT_ART_FGS, one text per row: family|id group|id subgroup|id count.
    QStringList categoryTable() {
        QStringList out;
        const QueryRows rows = query(QStringLiteral(
            "select DESCRIZIONE_FAMIGLIA || '|' || ID_ANB_ART_FAMIGL || ' ' || DESCRIZIONE_GRUPPO || '|' || "
            "ID_ANB_ART_GRUPPI || ' ' || DESCRIZIONE_SOTTOGRUPPO || '|' || ID_ANB_ART_SOT_GRU || ' ' || COUNTER "
            "from ANT_ART_FGS order by 1"));
        for (const auto& row : rows.rows) out << row.front().toString();
        return out;
    }

    /// Names held under more than one id, or ids holding more than one name, in the models.
    QStringList ambiguous() {
        QStringList out;
        const std::pair<const char*, const char*> levels[] = {{"ID_ANB_ART_FAMIGL", "DESCRIZIONE_FAMIGLIA"},
                                                              {"ID_ANB_ART_GRUPPI", "DESCRIZIONE_GRUPPO"},
                                                              {"ID_ANB_ART_SOT_GRU", "DESCRIZIONE_SOTTOGRUPPO"}};
        for (const auto& [id, description] : levels) {
            for (const auto& [a, b] : {std::pair{id, description}, std::pair{description, id}}) {
                const QueryRows rows = query(
                    QStringLiteral("select %1 from ANT_ART_PAD_FIG group by %1 having count(distinct %2) > 1")
                        .arg(QLatin1String(a), QLatin1String(b)));
                for (const auto& row : rows.rows) out << QLatin1String(a) + QLatin1Char('=') + row.front().toString();
            }
        }
        return out;
    }

    GenerationInputs csvInputs(bool startNew) {
        GenerationInputs in = inputs();
        in.source = sourceLine(SourceKind::CustomCsv).offer;
        in.database.startNewDatabase = startNew;
        return in;
    }
};

struct SecondRun {
    const char* name;
    bool startNew;
    PlatformUi::Answer answer; // to "Overwrite existing database?"
    bool deletePrevious;
    bool keepsCatalogueIds;
};

class SecondRunTest : public CategoryIds, public ::testing::WithParamInterface<SecondRun> {};

TEST_P(SecondRunTest, UpdateKeepsTheCataloguesIdsAndNumbersNewNamesAfterThem) {
    load(kFirst);
    ASSERT_TRUE(runWith(csvInputs(true)).errorMessage.isEmpty());
    ASSERT_EQ(categoryTable(), (QStringList{QStringLiteral("Anelli|1 Oro|1 Fedi|1 1"),
                                            QStringLiteral("Anelli|1 Oro|1 Solitari|2 1"),
                                            QStringLiteral("Collane|2 Oro|1 Catene|3 1"),
                                            QStringLiteral("Orecchini|3 Argento|2 Lobi|4 1")}));

    load(kSecond);
    GenerationInputs in = csvInputs(GetParam().startNew);
    in.database.deletePreviousData = GetParam().deletePrevious;
    ui.answers = {GetParam().answer};
    feedback = RecordingFeedback();
    const GenerationOutcome out = runWith(in);
    ASSERT_TRUE(out.errorMessage.isEmpty()) << out.errorMessage.toStdString();
    EXPECT_TRUE(feedback.shown.isEmpty()) << feedback.shown.join(QLatin1Char('\n')).toStdString();

    if (GetParam().keepsCatalogueIds) {
        EXPECT_EQ(categoryTable(), (QStringList{QStringLiteral("Anelli|1 Oro|1 Fedi|1 1"),
                                                QStringLiteral("Anelli|1 Oro|1 Solitari|2 1"),
                                                QStringLiteral("Bracciali|4 Argento|2 Rigidi|5 1"),
                                                QStringLiteral("Collane|2 Oro|1 Catene|3 1"),
                                                QStringLiteral("Orecchini|3 Argento|2 Lobi|4 1")}));
    } else {
        // A catalogue that starts again empty takes the numbers of the load, as always.
        EXPECT_EQ(categoryTable(), (QStringList{QStringLiteral("Anelli|4 Oro|2 Solitari|4 1"),
                                                QStringLiteral("Bracciali|1 Argento|1 Rigidi|1 1"),
                                                QStringLiteral("Collane|3 Oro|2 Catene|3 1"),
                                                QStringLiteral("Orecchini|2 Argento|1 Lobi|2 1")}));
    }
    EXPECT_EQ(ambiguous(), QStringList());
    EXPECT_TRUE(feedback.logLines.filter(QStringLiteral("held under")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Options, SecondRunTest,
    ::testing::Values(SecondRun{"update_existing", false, PlatformUi::Answer::Cancel, false, true},
                      SecondRun{"start_new_answer_no", true, PlatformUi::Answer::No, false, true},
                      SecondRun{"start_new_answer_yes", true, PlatformUi::Answer::Yes, false, false},
                      SecondRun{"delete_previous_data", false, PlatformUi::Answer::Cancel, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A catalogue an earlier release updated holds a name under two ids: the models written
// now take the id most of its models carry, and the run log says so.
TEST_F(CategoryIds, NameHeldUnderTwoIdsTakesTheIdMostOfItsModelsCarry) {
    const Model first[] = {{"AN001", "Anelli", "Oro", "Fedi"},
                           {"AN002", "Anelli", "Oro", "Fedi"},
                           {"AN003", "Anelli", "Oro", "Fedi"},
                           {"CO9", "Collane", "Oro", "Catene"}};
    load(first);
    ASSERT_TRUE(runWith(csvInputs(true)).errorMessage.isEmpty());
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(paths.catalogueDatabasePath().toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "update ANT_ART_PAD_FIG set ID_ANB_ART_FAMIGL = '7' where ARTICOLO = 'AN003'",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }

    const Model second[] = {{"BR1", "Bracciali", "Oro", "Fedi"}, {"AN003", "Anelli", "Oro", "Fedi"}};
    load(second);
    feedback = RecordingFeedback();
    ASSERT_TRUE(runWith(csvInputs(false)).errorMessage.isEmpty());
    EXPECT_EQ(feedback.logLines.filter(QStringLiteral("held under")),
              QStringList{QStringLiteral("Family \"Anelli\" is held under the ids 1, 7 in the catalogue; its models are "
                                         "written with id 1, which most of them carry.")});
    EXPECT_EQ(categoryTable(), (QStringList{QStringLiteral("Anelli|1 Oro|1 Fedi|1 3"),
                                            QStringLiteral("Bracciali|8 Oro|1 Fedi|1 1"),
                                            QStringLiteral("Collane|2 Oro|1 Catene|2 1")}));
    EXPECT_EQ(ambiguous(), QStringList());
}

} // namespace
} // namespace brevant::test
