// Times the check the options page makes before a run, on the models of a CSV made
// here, each naming a picture file of its own in a local folder:
//
//   run_check_bench [rows=100000] [seed=1] [dir=<folder>] [missing_every=100]
//                   [other_case_every=100] [prepare=0]
//
// Every missing_every-th picture file is left out and every other_case_every-th one is
// written in capitals, so the check meets all its cases. The picture files are a byte
// each: the check looks them up, it never reads them. Two runs of the check:
//   start_new  "Start New Database": every model new, every picture looked up
//   update     "Update Existing Database" over a catalogue that holds every model:
//              every model looked up in the catalogue, no picture looked for
// and the copy of the selected models the window's thread makes for it.
//
// Prints:
//   run_check snapshot models=<n> ms=<ms>
//   run_check start_new models=<n> seconds=<s> cpu_seconds=<s> found=<n> other_case=<n> missing=<n> peak_rss_mb=<mb>
//   run_check update models=<n> seconds=<s> cpu_seconds=<s> existing=<n> peak_rss_mb=<mb>
// With dir= the data stays there (models.csv, check-photos/, catalogue-check.sqlite)
// and is reused by the next run with the same settings.
#include "BenchCatalogue.h"
#include "BenchData.h"

#include "catalogue/GenerationRun.h"
#include "catalogue/Pictures.h"
#include "catalogue/RunCheck.h"
#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace brevant;
using namespace brevant::bench;

namespace {

bool ensurePictureFiles(const QString& folder, int rows, int missingEvery, int otherCaseEvery) {
    const QString stamp = folder + QStringLiteral(".made-with");
    const QByteArray settings =
        QStringLiteral("rows=%1 missing=%2 other=%3\n").arg(rows).arg(missingEvery).arg(otherCaseEvery).toUtf8();
    QFile s(stamp);
    if (QFileInfo(folder).isDir() && s.open(QIODevice::ReadOnly) && s.readAll() == settings) return true;
    s.close();
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < rows; ++i) {
        if (missingEvery > 0 && i % missingEvery == missingEvery - 1) continue;
        QString name = photoName(i);
        if (otherCaseEvery > 0 && i % otherCaseEvery == 0) name = name.toUpper();
        QFile f(folder + QLatin1Char('/') + name);
        if (!f.open(QIODevice::WriteOnly) || f.write("x", 1) != 1) return false;
    }
    std::fprintf(stderr, "wrote %d picture files in %.1f s\n", rows, t.elapsed() / 1000.0);
    if (!s.open(QIODevice::WriteOnly)) return false;
    s.write(settings);
    return true;
}

/// A catalogue holding every model of the table, written by a generation run without pictures.
bool ensureCatalogue(const QString& file, const QString& csvStamp, const AppPaths& paths, ModelTable& table,
                     const QString& noPhotos) {
    const QString stamp = file + QStringLiteral(".made-with");
    QFile c(csvStamp), s(stamp);
    const QByteArray made = c.open(QIODevice::ReadOnly) ? c.readAll() : QByteArray();
    if (QFileInfo::exists(file) && s.open(QIODevice::ReadOnly) && s.readAll() == made) return true;
    s.close();
    if (!writeCatalogueWithoutPictures(file, paths, table, noPhotos) || !s.open(QIODevice::WriteOnly)) return false;
    s.write(made);
    return true;
}

struct Timed {
    RunCheckResult result;
    double seconds = 0;
    double cpu = 0;
    double peakMb = 0;
};

Timed timeCheck(const RunCheckInputs& inputs, const std::vector<ModelRow>& models) {
    Timed t;
    resetPeakMemory();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    t.result = computeRunCheck(inputs, models);
    t.seconds = double(clock.nsecsElapsed()) / 1e9;
    t.cpu = cpuSeconds() - cpuBefore;
    t.peakMb = peakMemoryMb();
    return t;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Args args(argc, argv,
                    {QStringLiteral("rows"), QStringLiteral("seed"), QStringLiteral("dir"), QStringLiteral("missing_every"),
                     QStringLiteral("other_case_every"), QStringLiteral("prepare")});
    const int rows = int(args.number(QStringLiteral("rows"), 100000));
    const auto seed = unsigned(args.number(QStringLiteral("seed"), 1));
    const int missingEvery = int(args.number(QStringLiteral("missing_every"), 100));
    const int otherCaseEvery = int(args.number(QStringLiteral("other_case_every"), 100));
    QTemporaryDir tmp;
    const QDir dir(args.text(QStringLiteral("dir"), tmp.path()));
    QDir().mkpath(dir.path());
    const AppPaths paths = AppPaths::forExecutable(dir.filePath(QStringLiteral("brevant")));
    const QString templ = QCoreApplication::applicationDirPath() + QStringLiteral("/../dist/Quarzel-Empty.sqlite");
    QFile::remove(paths.templateDatabasePath());
    if (!QFile::copy(templ, paths.templateDatabasePath())) {
        std::fprintf(stderr, "template database missing: %s\n", templ.toUtf8().constData());
        return 1;
    }

    // Every model names its own picture: "photos\photoNNNNN.jpg" below the picture folder.
    const QString csv = dir.filePath(QStringLiteral("models.csv"));
    const QString pictureFolder = dir.filePath(QStringLiteral("check-photos/"));
    if (!ensureModelCsv(csv, rows, seed, rows) ||
        !ensurePictureFiles(pictureFolder + QStringLiteral("photos"), rows, missingEvery, otherCaseEvery))
        return 1;
    ModelTable table;
    if (!loadModelCsv(table, csv)) return 1;
    const QString noPhotos = dir.filePath(QStringLiteral("no-photos/"));
    QDir().mkpath(noPhotos);
    const QString catalogue = dir.filePath(QStringLiteral("catalogue-check.sqlite"));
    if (!ensureCatalogue(catalogue, csv + QStringLiteral(".made-with"), paths, table, noPhotos)) return 1;
    if (args.number(QStringLiteral("prepare"), 0) != 0) return 0;

    QElapsedTimer clock;
    clock.start();
    const SelectedModels models = selectedModelsOf(table);
    std::printf("run_check snapshot models=%d ms=%.1f\n", int(models->size()), double(clock.nsecsElapsed()) / 1e6);

    GenerationInputs in;
    in.imagePath = pictureFolder;
    in.paths = paths;
    RunCheckInputs inputs = runCheckInputsOf(in, in.source, RunRates());
    QFile::remove(paths.catalogueDatabasePath());
    const Timed fresh = timeCheck(inputs, *models);
    std::printf("run_check start_new models=%d seconds=%.3f cpu_seconds=%.3f found=%d other_case=%d missing=%d "
                "peak_rss_mb=%.1f\n",
                fresh.result.models, fresh.seconds, fresh.cpu, int(fresh.result.picturesFound.size()),
                int(fresh.result.picturesOtherCase.size()), int(fresh.result.picturesMissing.size()), fresh.peakMb);
    std::fflush(stdout);

    QDir().mkpath(paths.outputFolder());
    if (!QFile::copy(catalogue, paths.catalogueDatabasePath())) return 1;
    inputs.database.startNewDatabase = false;
    const Timed update = timeCheck(inputs, *models);
    std::printf("run_check update models=%d seconds=%.3f cpu_seconds=%.3f existing=%d peak_rss_mb=%.1f\n",
                update.result.models, update.seconds, update.cpu, update.result.existingModels, update.peakMb);
    QFile::remove(paths.catalogueDatabasePath());
    return 0;
}
