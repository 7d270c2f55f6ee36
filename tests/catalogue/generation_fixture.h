/*
 * SetUp places the template database and the no-image picture where AppPaths, derived from an
 * executable path inside the temporary folder, looks for them, and creates the picture folder. A
 * test builds rows with model(), adds them to table, adjusts inputs() and calls runWith. runWith
 * makes a new GenerateDatabase over the fixture's table, sort counter, feedback and ui. Results
 * are read with query or scalar, each through a fresh connection, and through the listings of the
 * output folder.
 */
#pragma once
// A program folder in a temporary directory (template database and no-image picture
// copied from the build), a picture folder, a model table and the fakes: enough to run
// whole generation runs and read the catalogue back.
#include "catalogue/CatalogueDatabase.h"
#include "catalogue/GenerationRun.h"
#include "sources/ModelSource.h"
#include "sources/ModelTable.h"
#include "support/Fakes.h"
#include "support/FileChecks.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace brevant::test {

class GenerationFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        paths = AppPaths::forExecutable(dir.filePath(QStringLiteral("brevant")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(BREVANT_DIST_DIR "/Quarzel-Empty.sqlite"), paths.templateDatabasePath()));
        ASSERT_TRUE(QFile::copy(QStringLiteral(BREVANT_DIST_DIR "/no-image.jpg"), paths.noImagePath()));
        // The trailing slash lets writePicture and writeBytes build paths by plain concatenation.
        images = dir.filePath(QStringLiteral("images/"));
        ASSERT_TRUE(QDir().mkpath(images));
    }

    // Fills the fields a model needs, with a fixed creation date so runs give the same values.
    // Barcode defaults to "0" and titolo to 750.
    ModelRow model(const QString& articolo, const QString& picture = QString(), const QString& barcode = QStringLiteral("0"),
                   double titolo = 750) {
        ModelRow r;
        r.setText(Field::ARTICOLO, articolo);
        r.setText(Field::ID_ANB_ART_METALLI, QStringLiteral("AU"));
        r.setNumber(Field::TITOLO, titolo);
        r.setText(Field::ID_ANB_ART_COLORI, QStringLiteral("G"));
        r.setText(Field::DESCRIZIONE_ARTICOLO, QStringLiteral("Anello ") + articolo);
        r.setText(Field::CODICE_BARRE, barcode);
        r.setText(Field::PATH_RELATIVA, picture);
        r.setText(Field::ID_ANB_ART_FAMIGL, QStringLiteral("F1"));
        r.setText(Field::DESCRIZIONE_FAMIGLIA, QStringLiteral("Rings"));
        r.setDateTime(Field::DATA_CREAZIONE, QDateTime(QDate(2020, 3, 9), QTime(14, 5, 33)));
        return r;
    }
    void add(const ModelRow& r) { table.append(r); }

    GenerationInputs inputs() {
        GenerationInputs in;
        in.imagePath = images;
        in.maxPixelAreaText = QStringLiteral("500000");
        in.homePage = QStringLiteral("https://example.com");
        in.source = sourceLine(SourceKind::CustomCsv).offer;
        in.paths = paths;
        return in;
    }

    GenerationOutcome runWith(const GenerationInputs& in) {
        return GenerateDatabase(in, table, sortCounter, feedback, ui).run();
    }

    /// Reads the catalogue through a connection of its own.
    QueryRows query(const QString& sql) {
        // Opened and closed on each call, so no connection stays open when a later run writes the
        // catalogue.
        CatalogueDatabase db(feedback);
        db.open(paths.catalogueDatabasePath());
        QueryRows rows = db.query(sql);
        db.close();
        return rows;
    }
    QVariant scalar(const QString& sql) {
        const QueryRows r = query(sql);
        return r.rows.empty() ? QVariant() : r.rows.front().front();
    }

    /// Files in the output folder other than the catalogue and its splash screens.
    QStringList strayFiles() const {
        QStringList out;
        // Collects any file whose name contains journal, -wal, -shm or partial, hidden ones
        // included, such as an SQLite side file or an unfinished output file.
        for (const QString& f : QDir(paths.outputFolder()).entryList(QDir::Files | QDir::Hidden))
            if (f.contains(QLatin1String("journal")) || f.contains(QLatin1String("-wal")) ||
                f.contains(QLatin1String("-shm")) || f.contains(QLatin1String("partial")))
                out << f;
        return out;
    }

    /// Everything in the output folder, hidden files and folders included.
    QStringList outputListing() const {
        return QDir(paths.outputFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    QString workFolder() const { return workFolderOf(paths.outputFolder()); }

    /// A photo-like picture (gradient and shapes) of the given size.
    QString writePicture(const QString& relative, int w, int h, const char* format = "JPG") {
        QImage img(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            // Red follows x, green follows y, and blue is (x + y) * 7 kept to its low 8 bits. For
            // w = 200, the pixel at x = 100 gets red 127.
            for (int x = 0; x < w; ++x) line[x] = qRgb((x * 255) / w, (y * 255) / h, ((x + y) * 7) & 255);
        }
        QPainter p(&img);
        p.setBrush(Qt::yellow);
        // A yellow ellipse over the middle half gives the picture shapes as well as gradients.
        p.drawEllipse(QRect(w / 4, h / 4, w / 2, h / 2));
        p.end();
        const QString path = images + relative;
        // Creates the subfolders named in relative first. A failed save is reported, but the path
        // is still returned.
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(img.save(path, format, 90)) << path.toStdString();
        return path;
    }

    void writeBytes(const QString& relative, const QByteArray& bytes) {
        QFile f(images + relative);
        QDir().mkpath(QFileInfo(f.fileName()).absolutePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
    AppPaths paths;
    QString images;
    RecordingFeedback feedback;
    ScriptedPlatformUi ui;
    ModelTable table;
    int sortCounter = 1;
};

} // namespace brevant::test
