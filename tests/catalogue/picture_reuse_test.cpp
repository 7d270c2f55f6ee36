// A rebuild takes over the pictures the catalogue it replaces already holds, when the
// record beside that catalogue says they came from the same file, as it is now, and
// were prepared as the run prepares them; anything else is prepared afresh.
#include "generation_fixture.h"

#include "catalogue/PictureRecord.h"
#include "catalogue/Pictures.h"
#include "catalogue/RunReport.h"

#include <QCryptographicHash>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sqlite3.h>
#include <sys/stat.h>

namespace brevant::test {
namespace {

class PictureReuse : public GenerationFixture {
protected:
    /// Every value of every table of a catalogue, row by row, blobs by their hash.
    static QStringList contentsOf(const QString& path) {
        QStringList out;
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        const auto each = [db](const QString& sql, const std::function<void(sqlite3_stmt*)>& row) {
            sqlite3_stmt* st = nullptr;
            EXPECT_EQ(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK) << sql.toStdString();
            while (sqlite3_step(st) == SQLITE_ROW) row(st);
            sqlite3_finalize(st);
        };
        QStringList tables;
        each(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"), [&](sqlite3_stmt* st) {
            tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        });
        for (const QString& table : tables) {
            each(QStringLiteral("SELECT rowid, * FROM \"%1\" ORDER BY rowid").arg(table), [&](sqlite3_stmt* st) {
                QStringList values{table};
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    if (sqlite3_column_type(st, i) == SQLITE_BLOB) {
                        const QByteArray blob(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
                        values << QStringLiteral("blob ") + QString::fromLatin1(QCryptographicHash::hash(blob, QCryptographicHash::Sha1).toHex());
                    } else if (sqlite3_column_type(st, i) == SQLITE_NULL) {
                        values << QStringLiteral("null");
                    } else {
                        values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
                    }
                }
                out << values.join(QLatin1Char('|'));
            });
        }
        sqlite3_close(db);
        return out;
    }

    /// The run again over the same models, as after a reload: sort keys from 1 again,
    /// and Yes to the overwrite question.
    GenerationOutcome rerun(const GenerationInputs& in) {
        sortCounter = 1;
        ui.answers.push_back(PlatformUi::Answer::Yes);
        return runWith(in);
    }
    static int prepared(const RunReport& r) { return r.picturesStored - r.picturesReused; }
    QString record() const { return pictureRecordOf(paths.outputFolder()); }

    /// The stored picture of each model.
    std::map<QString, QByteArray> storedPictures() {
        std::map<QString, QByteArray> out;
        for (const auto& row : query(QStringLiteral("select ARTICOLO, IMMAGINE_BLOB from ANT_ART_PAD_FIG")).rows)
            out[row[0].toString()] = row[1].toByteArray();
        return out;
    }

    /// The JPEG of writePicture(w, h) as bytes, made under a name of its own.
    QByteArray jpegBytes(int w, int h) {
        const QString path = writePicture(QStringLiteral("made-%1x%2.jpg").arg(w).arg(h), w, h);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        f.close();
        QFile::remove(path);
        return bytes;
    }
    /// Writes bytes to images + relative, with zeros after the picture's end up to size
    /// (a decoder stops at the end of the picture), so two pictures can have one size.
    void writePadded(const QString& relative, QByteArray bytes, qsizetype size) {
        EXPECT_LE(bytes.size(), size);
        bytes.append(size - bytes.size(), '\0');
        writeBytes(relative, bytes);
    }
    static void setModified(const QString& path, qint64 ns) {
        const timespec times[2] = {{0, UTIME_OMIT}, {time_t(ns / 1000000000), long(ns % 1000000000)}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << path.toStdString();
    }
};

// The same models built twice, the second time over the first run's catalogue: every
// stored picture and every other value the same, and only what must be prepared again
// prepared. Two models share a barcode, so the second one's picture statement stores its
// picture in the first one's row too: the first model's own photo is then in no row,
// and is prepared again.
TEST_F(PictureReuse, ColdAndWarmCataloguesHoldTheSameBytes) {
    writePicture(QStringLiteral("a.jpg"), 1200, 900);
    writePicture(QStringLiteral("sub/b.png"), 300, 200, "PNG");
    writePicture(QStringLiteral("g.jpg"), 640, 480);
    writePicture(QStringLiteral("h.jpg"), 480, 640);
    writeBytes(QStringLiteral("damaged.jpg"), QByteArray(5000, 'x'));
    const QByteArray movie = QByteArray("\x00\x00\x00\x18" "ftypmp42", 12) + QByteArray(3000, '\x7f');
    writeBytes(QStringLiteral("anim/ring.mp4"), movie);
    add(model(QStringLiteral("A"), QStringLiteral("a.jpg")));
    add(model(QStringLiteral("B"), QStringLiteral("sub/b.png")));
    add(model(QStringLiteral("C"), QStringLiteral("a.jpg"))); // a variant of A, the same photo
    add(model(QStringLiteral("D"), QStringLiteral("gone.jpg")));
    add(model(QStringLiteral("E"), QStringLiteral("damaged.jpg")));
    ModelRow animated = model(QStringLiteral("F"), {}, QStringLiteral("4700"));
    animated.setText(Field::FILE_PATH_VIDEO, QStringLiteral("anim/ring.mp4"));
    add(animated);
    add(model(QStringLiteral("G"), QStringLiteral("g.jpg"), QStringLiteral("4711")));
    add(model(QStringLiteral("H"), QStringLiteral("h.jpg"), QStringLiteral("4711")));

    const GenerationOutcome cold = runWith(inputs());
    ASSERT_TRUE(cold.errorMessage.isEmpty()) << cold.errorMessage.toStdString();
    EXPECT_EQ(cold.report.picturesReused, 0);
    EXPECT_EQ(prepared(cold.report), 5);
    const QStringList coldContents = contentsOf(paths.catalogueDatabasePath());
    // The record is beside the output folder, which holds the catalogue alone.
    EXPECT_TRUE(QFileInfo(record()).isFile());
    EXPECT_EQ(QFileInfo(record()).absolutePath(), QFileInfo(workFolder()).absolutePath());
    EXPECT_EQ(outputListing(), QStringList{QStringLiteral("Quarzel.sqlite")});
    EXPECT_FALSE(QFileInfo::exists(workFolder()));

    for (int warm = 1; warm <= 2; ++warm) {
        const GenerationOutcome out = rerun(inputs());
        ASSERT_TRUE(out.errorMessage.isEmpty()) << out.errorMessage.toStdString();
        EXPECT_EQ(out.report.picturesReused, 4) << "run " << warm;
        EXPECT_EQ(prepared(out.report), 1) << "G's own photo is in no row";
        EXPECT_TRUE(runReportLines(out.report).contains(QStringLiteral("Pictures: 4 reused, 1 prepared, 1 missing, 1 refused")));
        EXPECT_EQ(contentsOf(paths.catalogueDatabasePath()), coldContents) << "run " << warm;
    }
    const QueryRows f = query(QStringLiteral("select ANIMATION_BLOB from ANT_ART_PAD_FIG where ARTICOLO = 'F'"));
    EXPECT_EQ(f.rows.front().front().toByteArray(), movie);
}

class PictureReuseCases;

struct ReuseCase {
    const char* name;
    /// What changes between the first run and the second.
    std::function<void(PictureReuseCases&, GenerationInputs&)> change;
    int reused;
    int prepared;
    const char* logged; ///< a run-log line of the second run that starts so, or nullptr
    friend void PrintTo(const ReuseCase& c, std::ostream* os) { *os << c.name; }
};

class PictureReuseCases : public PictureReuse, public ::testing::WithParamInterface<ReuseCase> {
public:
    // For the changes of the table of cases.
    using PictureReuse::record;
    using PictureReuse::rerun;
    using PictureReuse::setModified;
    using PictureReuse::writePadded;
    using GenerationFixture::dir;
    using GenerationFixture::feedback;
    using GenerationFixture::images;
    using GenerationFixture::paths;
    using GenerationFixture::writeBytes;
    QString aFile() const { return images + QStringLiteral("a.jpg"); }
    qint64 aSize = 0;
    QByteArray otherPicture;
};

TEST_P(PictureReuseCases, FreshWhereItMustReuseWhereItMay) {
    // a.jpg holds one picture padded to the size of another, which can take its place
    // at the same size.
    const QByteArray first = jpegBytes(800, 600);
    otherPicture = jpegBytes(600, 800);
    aSize = std::max(first.size(), otherPicture.size()) + 100;
    writePadded(QStringLiteral("a.jpg"), first, aSize);
    writePicture(QStringLiteral("sub/b.png"), 300, 200, "PNG");
    add(model(QStringLiteral("A"), QStringLiteral("a.jpg")));
    add(model(QStringLiteral("B"), QStringLiteral("sub/b.png")));
    GenerationInputs in = inputs();
    const GenerationOutcome cold = runWith(in);
    ASSERT_TRUE(cold.errorMessage.isEmpty()) << cold.errorMessage.toStdString();
    ASSERT_EQ(prepared(cold.report), 2);

    GetParam().change(*this, in);
    feedback.logLines.clear();
    const GenerationOutcome warm = rerun(in);
    ASSERT_TRUE(warm.errorMessage.isEmpty()) << warm.errorMessage.toStdString();
    EXPECT_EQ(warm.report.picturesReused, GetParam().reused);
    EXPECT_EQ(prepared(warm.report), GetParam().prepared);
    // Whatever was reused, every stored picture is what the files give now.
    int area = 0;
    ASSERT_TRUE(GenerateDatabase::checkInputs(in, &area).isEmpty());
    const std::map<QString, QByteArray> stored = storedPictures();
    EXPECT_EQ(stored.at(QStringLiteral("A")), preparePicture(in.imagePath + QStringLiteral("a.jpg"), in.imageQuality, area).bytes);
    EXPECT_EQ(stored.at(QStringLiteral("B")), preparePicture(in.imagePath + QStringLiteral("sub/b.png"), in.imageQuality, area).bytes);
    if (GetParam().logged) {
        EXPECT_EQ(feedback.logLines.filter(QLatin1String(GetParam().logged)).size(), 1)
            << feedback.logLines.join(QLatin1Char('\n')).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureReuseCases,
    ::testing::Values(
        ReuseCase{"NothingChanged", [](PictureReuseCases&, GenerationInputs&) {}, 2, 0, nullptr},
        ReuseCase{"PhotoChangedSameSizeNewTime",
                  [](PictureReuseCases& t, GenerationInputs&) {
                      const qint64 before = fileStampOf(t.aFile()).modifiedNs;
                      t.writePadded(QStringLiteral("a.jpg"), t.otherPicture, t.aSize);
                      t.setModified(t.aFile(), before + 1000000000);
                  },
                  1, 1, nullptr},
        ReuseCase{"PhotoChangedNewSizeSameTime",
                  [](PictureReuseCases& t, GenerationInputs&) {
                      const qint64 before = fileStampOf(t.aFile()).modifiedNs;
                      t.writeBytes(QStringLiteral("a.jpg"), t.otherPicture);
                      t.setModified(t.aFile(), before);
                  },
                  1, 1, nullptr},
        ReuseCase{"FolderRenamed",
                  [](PictureReuseCases& t, GenerationInputs& in) {
                      const QString moved = t.dir.filePath(QStringLiteral("moved/"));
                      ASSERT_TRUE(QDir().rename(t.images, moved));
                      in.imagePath = moved;
                  },
                  0, 2, nullptr},
        ReuseCase{"ImageQualityChanged",
                  [](PictureReuseCases&, GenerationInputs& in) {
                      in.imageQuality = int(ImageQualityIndex::Fine);
                      in.maxPixelAreaText = QStringLiteral("1000000");
                  },
                  0, 2, "Pictures of the previous catalogue are prepared afresh: they were prepared with other settings"},
        ReuseCase{"PictureCodeVersionRaised",
                  [](PictureReuseCases&, GenerationInputs& in) { in.pictureCodeVersion = kPictureCodeVersion + 1; },
                  0, 2, "Pictures of the previous catalogue are prepared afresh: they were prepared with other settings"},
        ReuseCase{"RecordOfAnotherCatalogue",
                  [](PictureReuseCases& t, GenerationInputs& in) {
                      // The first run's record, beside the catalogue of a run after it.
                      const QString kept = t.dir.filePath(QStringLiteral("first-record"));
                      ASSERT_TRUE(QFile::copy(t.record(), kept));
                      ASSERT_TRUE(t.rerun(in).errorMessage.isEmpty());
                      ASSERT_TRUE(QFile::remove(t.record()));
                      ASSERT_TRUE(QFile::copy(kept, t.record()));
                  },
                  0, 2, "Pictures of the previous catalogue are prepared afresh: the record"},
        ReuseCase{"CatalogueReplacedByACopyOfItself",
                  [](PictureReuseCases& t, GenerationInputs&) {
                      const QString catalogue = t.paths.catalogueDatabasePath();
                      ASSERT_TRUE(QFile::copy(catalogue, catalogue + QStringLiteral(".copy")));
                      ASSERT_TRUE(QFile::remove(catalogue));
                      ASSERT_TRUE(QFile::rename(catalogue + QStringLiteral(".copy"), catalogue));
                  },
                  0, 2, "Pictures of the previous catalogue are prepared afresh: the record"},
        ReuseCase{"CatalogueWrittenByAnotherProgram",
                  [](PictureReuseCases& t, GenerationInputs&) {
                      // It grows: its time may stay within the file system's tick.
                      CatalogueDatabase db(t.feedback);
                      db.open(t.paths.catalogueDatabasePath());
                      ASSERT_TRUE(db.executeSQL(QStringLiteral("UPDATE GENERALE SET LOGO_BLOB = zeroblob(100000)"),
                                                SqlMode::Logged));
                      db.close();
                  },
                  0, 2, "Pictures of the previous catalogue are prepared afresh: the record"},
        ReuseCase{"RecordDamaged",
                  [](PictureReuseCases& t, GenerationInputs&) {
                      QFile f(t.record());
                      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                      f.write(QByteArray(200, 'x'));
                  },
                  0, 2, "Pictures of the previous catalogue are prepared afresh: the record"},
        ReuseCase{"RecordMissing", [](PictureReuseCases& t, GenerationInputs&) { ASSERT_TRUE(QFile::remove(t.record())); },
                  0, 2, nullptr}),
    [](const ::testing::TestParamInfo<ReuseCase>& info) { return std::string(info.param.name); });

// A warm run that is stopped leaves the old catalogue and the old record, which still
// go together: the next run takes over every picture.
TEST_F(PictureReuse, StoppedWarmRunLeavesTheOldCatalogueWithItsRecord) {
    for (const char* name : {"a", "b", "c"}) {
        writePicture(QLatin1String(name) + QStringLiteral(".jpg"), 640, 480 + int(name[0]));
        add(model(QLatin1String(name).toString().toUpper(), QLatin1String(name) + QStringLiteral(".jpg")));
    }
    ASSERT_TRUE(runWith(inputs()).errorMessage.isEmpty());
    const QByteArray catalogueBefore = fileHash(paths.catalogueDatabasePath());
    const QByteArray recordBefore = fileHash(record());
    const FileStamp catalogueStamp = fileStampOf(paths.catalogueDatabasePath());
    const FileStamp recordStamp = fileStampOf(record());

    sortCounter = 1;
    ui.answers.push_back(PlatformUi::Answer::Yes);
    GenerateDatabase run(inputs(), table, sortCounter, feedback, ui);
    feedback.onProgress = [&run](int current, int) {
        if (current == 2) run.cancel();
    };
    const GenerationOutcome stopped = run.run();
    feedback.onProgress = nullptr;
    ASSERT_TRUE(stopped.stoppedByUser);
    EXPECT_EQ(fileHash(paths.catalogueDatabasePath()), catalogueBefore);
    EXPECT_EQ(fileStampOf(paths.catalogueDatabasePath()), catalogueStamp);
    EXPECT_EQ(fileHash(record()), recordBefore);
    EXPECT_EQ(fileStampOf(record()), recordStamp);
    EXPECT_FALSE(QFileInfo::exists(workFolder()));

    const GenerationOutcome next = rerun(inputs());
    ASSERT_TRUE(next.errorMessage.isEmpty()) << next.errorMessage.toStdString();
    EXPECT_EQ(next.report.picturesReused, 3);
    EXPECT_EQ(prepared(next.report), 0);
}

// Every database option takes over what the catalogue in place holds: a run that
// deletes the previous data, and an update, where a new model may name a photo a model
// already in the catalogue was given; the update keeps what the catalogue's kept rows
// hold in its record too.
TEST_F(PictureReuse, EveryDatabaseOptionTakesOverThePicturesOfTheCatalogueInPlace) {
    writePicture(QStringLiteral("a.jpg"), 1200, 900);
    writePicture(QStringLiteral("b.jpg"), 900, 1200);
    add(model(QStringLiteral("A"), QStringLiteral("a.jpg")));
    add(model(QStringLiteral("B"), QStringLiteral("b.jpg")));
    ASSERT_TRUE(runWith(inputs()).errorMessage.isEmpty());
    const std::map<QString, QByteArray> first = storedPictures();

    GenerationInputs deleting = inputs();
    deleting.database.startNewDatabase = false;
    deleting.database.deletePreviousData = true;
    const GenerationOutcome deleted = runWith(deleting);
    ASSERT_TRUE(deleted.errorMessage.isEmpty()) << deleted.errorMessage.toStdString();
    EXPECT_EQ(deleted.report.modelsInserted, 2);
    EXPECT_EQ(deleted.report.picturesReused, 2);
    EXPECT_EQ(storedPictures(), first);

    struct Update {
        const char* how;
        bool startNew;        // "Start New Database" answered No, or "Update Existing Database"
    };
    for (const Update u : {Update{"answer No", true}, Update{"update option", false}}) {
        add(model(QStringLiteral("N") + QLatin1String(u.how), QStringLiteral("a.jpg")));
        GenerationInputs update = inputs();
        update.database.startNewDatabase = u.startNew;
        if (u.startNew) ui.answers.push_back(PlatformUi::Answer::No);
        const GenerationOutcome out = runWith(update);
        ASSERT_TRUE(out.errorMessage.isEmpty()) << out.errorMessage.toStdString();
        EXPECT_EQ(out.report.modelsInserted, 1) << u.how;
        EXPECT_EQ(out.report.picturesReused, 1) << u.how;
        EXPECT_EQ(prepared(out.report), 0) << u.how;
        EXPECT_EQ(storedPictures().at(QStringLiteral("N") + QLatin1String(u.how)), first.at(QStringLiteral("A")));
    }
    // The rows the updates kept are still known: a rebuild takes over all four pictures.
    const GenerationOutcome rebuilt = rerun(inputs());
    ASSERT_TRUE(rebuilt.errorMessage.isEmpty()) << rebuilt.errorMessage.toStdString();
    EXPECT_EQ(rebuilt.report.picturesReused, 4);
    EXPECT_EQ(prepared(rebuilt.report), 0);
}

} // namespace
} // namespace brevant::test
