// Times generation runs without a window on data made here, deterministic for a seed:
// a run over a CSV of `rows` models without pictures, and a run over models that each
// get a photo-like 4000 × 3000 JPEG at image quality "Normal". Both CSVs are loaded
// with the program's own loader first (not timed), as a user's run would start.
//
//   generation_bench [rows=10000] [photos=40] [picture_models=<photos>] [seed=1]
//                    [dir=<folder>] [workers=<the run's own>] [vacuum=0] [template=<file>] [prepare=0]
//                    [update=0] [reuse_models=0 reuse=warm]
//
// prepare=1 only makes the data and exits: making the photos leaves memory behind in
// the process that would blur the peak-memory figures of a run that follows.
// rows=0 or photos=0 leaves that run out. picture_models > photos makes the models
// share the photos (model i uses photo i % photos): a longer run on the same files,
// to see whether memory stays flat as the run grows. With dir= everything stays in
// that folder and is reused by the next run with the same settings:
//   <dir>/models.csv        the CSV of the run without pictures
//   <dir>/pictures.csv      the CSV of the run with pictures
//   <dir>/photos/           the photos
//   <dir>/catalogue-no-pictures.sqlite, <dir>/catalogue-pictures.sqlite  the results
// The template database defaults to the build's dist folder beside bench/.
// update=1 adds a run with "Update Existing Database" over the catalogue of the run
// without pictures, which then already holds every model: each one is looked up and
// rewritten in place, the way a shop refreshes its prices every night.
// reuse_models=N runs "Start New Database" over N models that each name a photo file of
// their own (<dir>/links/modelNNNNNNN.jpg, hard links to the photos, model i to photo
// i % photos; CSV <dir>/reuse-N.csv) in the program folder <dir>/reuse/, whose catalogue
// and picture record stay in place from one call to the next: reuse=cold removes them
// first, so every picture is prepared; reuse=warm takes over what the catalogue in place
// holds; reuse=changed first replaces the photo file of one model (model N/2) by a copy
// of it, a new file with a new time, which alone must be prepared again.
//
// Prints one line per figure:
//   generation_no_pictures models_per_s=<r> models=<n> seconds=<s> cpu_seconds=<s>
//   generation_no_pictures peak_rss_mb=<mb>
//   generation_no_pictures longest_progress_gap_ms=<ms> after=<report> until=<report> progress_reports=<n>
//   generation_update models_per_s=<r> models=<n> seconds=<s> cpu_seconds=<s>   (update=1)
//   generation_update peak_rss_mb=<mb>
//   generation_update longest_progress_gap_ms=<ms> after=<report> until=<report> progress_reports=<n>
//   generation_pictures_normal pictures_per_s=<r> pictures=<n> seconds=<s> cpu_seconds=<s>
//   generation_pictures_normal peak_rss_mb=<mb>
//   generation_pictures_normal longest_progress_gap_ms=<ms> after=<report> until=<report> progress_reports=<n>
//   generation_reuse_<reuse> models_per_s=<r> models=<n> seconds=<s> cpu_seconds=<s> reused=<n> prepared=<n>
//   generation_reuse_<reuse> peak_rss_mb=<mb>
//   generation_reuse_<reuse> longest_progress_gap_ms=<ms> after=<report> until=<report> progress_reports=<n>
// cpu_seconds (all threads) helps to read the wall-clock figures on a busy machine.
#include <vips/vips8>

#include "BenchData.h"

#include "core/AppPaths.h"
#include "catalogue/GenerationRun.h"
#include "catalogue/Imaging.h"
#include "catalogue/PictureRecord.h"
#include "catalogue/Pictures.h"
#include "sources/CsvModelLoader.h"
#include "sources/ModelSource.h"
#include "sources/ModelTable.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>

using namespace brevant;
using namespace brevant::bench;

namespace {

// A 4000 × 3000 picture that costs what a camera's photo of a jewel costs to decode:
// a lit backdrop with soft large-scale shading, fabric-like texture, a few sharp-edged
// objects and sensor grain, saved at quality 90 with 4:2:0 chroma like a camera.
// Flat or blank pictures would decode several times faster than real ones.
void writePhoto(const QString& path, unsigned seed) {
    using vips::VImage;
    std::mt19937 rng(seed);
    auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * double(rng()) / double(rng.max()); };
    const int w = 4000, h = 3000;
    auto noise = [&](int nw, int nh, double sigma) {
        return VImage::gaussnoise(nw, nh, VImage::option()->set("sigma", sigma)->set("mean", 0.0)->set(
                                                 "seed", int(rng() & 0x7fffffff)));
    };

    // Backdrop, worked out at a quarter of the size since it is smooth anyway: a colour
    // with a light fall-off towards the corners, large soft shading in colour, and a
    // finer texture in brightness.
    const int sw = w / 4, sh = h / 4;
    VImage xy = VImage::xyz(sw, sh);
    VImage dx = xy.extract_band(0) - uniform(0.3, 0.7) * sw;
    VImage dy = xy.extract_band(1) - uniform(0.3, 0.7) * sh;
    VImage light = 1.0 - (dx * dx + dy * dy) * (0.45 / (double(sw) * sw + double(sh) * sh));
    const std::vector<double> base = {uniform(90, 200), uniform(80, 190), uniform(70, 180)};
    VImage img = VImage::bandjoin(std::vector<VImage>{light, light, light}) * base;
    VImage shade = VImage::bandjoin(std::vector<VImage>{noise(16, 12, 16), noise(16, 12, 16), noise(16, 12, 16)});
    img = img + shade.resize(double(sw) / 16, VImage::option()->set("kernel", VIPS_KERNEL_CUBIC));
    img = img + noise(sw / 2, sh / 2, 14).resize(2, VImage::option()->set("kernel", VIPS_KERNEL_CUBIC));
    img = img.resize(double(w) / sw, VImage::option()->set("kernel", VIPS_KERNEL_CUBIC));
    img = img.cast(VIPS_FORMAT_UCHAR).copy_memory();

    // Objects: metal-coloured discs and bars with sharp edges.
    for (int i = 0; i < 8; ++i) {
        const std::vector<double> ink = {uniform(120, 255), uniform(100, 230), uniform(40, 200)};
        const int cx = int(uniform(0, w)), cy = int(uniform(0, h));
        if (i % 2)
            img.draw_circle(ink, cx, cy, int(uniform(80, 600)), VImage::option()->set("fill", true));
        else
            img.draw_rect(ink, cx, cy, int(uniform(100, 900)), int(uniform(30, 200)),
                          VImage::option()->set("fill", true));
    }
    // Grain, slightly smoothed as a camera's processing leaves it.
    img = (img + noise(w / 2, h / 2, 8).resize(2, VImage::option()->set("kernel", VIPS_KERNEL_CUBIC)))
              .cast(VIPS_FORMAT_UCHAR);
    img.jpegsave(path.toUtf8().constData(), VImage::option()
                                                ->set("Q", 90)
                                                ->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_ON)
                                                ->set("strip", true));
}

/// The photos of the picture run, made once per seed and kept between runs; two at a
/// time, since making one keeps only one core busy most of the time.
bool ensurePhotos(const QString& folder, int count, unsigned seed) {
    QDir().mkpath(folder);
    QElapsedTimer t;
    t.start();
    std::atomic<int> next{0}, made{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        for (int i = next++; i < count && !failed; i = next++) {
            const QString path = QDir(folder).filePath(photoName(i));
            const QString stamp = path + QStringLiteral(".seed%1").arg(seed);
            if (QFileInfo::exists(path) && QFileInfo::exists(stamp)) continue;
            try {
                writePhoto(path, seed * 100003u + unsigned(i));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "cannot make %s: %s\n", path.toUtf8().constData(), e.what());
                failed = true;
                return;
            }
            QFile(stamp).open(QIODevice::WriteOnly);
            ++made;
        }
    };
    std::thread helper(work);
    work();
    helper.join();
    vips_thread_shutdown();
    if (made) std::fprintf(stderr, "made %d photos in %.1f s\n", made.load(), t.elapsed() / 1000.0);
    return !failed;
}

/// Model i's own photo file, <dir>/links/photoLinkName(i): a hard link to photo i % photos.
bool ensurePhotoLinks(const QDir& dir, int models, int photos) {
    const QString links = dir.filePath(QStringLiteral("links"));
    QDir().mkpath(links);
    for (int i = 0; i < models; ++i) {
        const QString link = links + QLatin1Char('/') + photoLinkName(i);
        if (QFileInfo::exists(link)) continue;
        const QString photo = dir.filePath(QStringLiteral("photos/") + photoName(i % photos));
        if (::link(QFile::encodeName(photo).constData(), QFile::encodeName(link).constData()) != 0) {
            std::fprintf(stderr, "cannot link %s: %s\n", link.toUtf8().constData(), std::strerror(errno));
            return false;
        }
    }
    return true;
}

/// Puts a copy of file in its place: the same bytes in a new file with a new time.
bool replaceWithCopy(const QString& file) {
    const QString copy = file + QStringLiteral(".copy");
    QFile::remove(copy);
    return QFile::copy(file, copy) &&
           std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()) == 0;
}

struct Figures {
    bool ok = false;
    int models = 0;
    int reused = 0;
    int prepared = 0;
    double seconds = 0;
    double cpu = 0;
    double peakMb = 0;
    double longestGapMs = 0;
    QString gapAfter;
    QString gapUntil;
    int reports = 0;
};

/// Loads csv (not timed), then times a generation run over all its models into a new
/// catalogue, which is kept as keepAs (left in place when keepAs is empty, and a
/// catalogue in place is then replaced: "Start New Database" answered Yes). With an
/// existing catalogue, the run starts from a copy of it with "Update Existing Database".
Figures timeRun(const AppPaths& paths, const QString& csv, const QString& images, int workers, bool vacuum,
                const QString& keepAs, const QString& existing = QString()) {
    Figures f;
    ModelTable table;
    BenchFeedback feedback;
    QuietUi ui;
    CsvModelLoader loader(table, feedback, ui);
    CsvLoadOptions options;
    options.regional = RegionalSettings::comma();
    const CsvLoadResult loaded = loader.load(csv, options);
    if (!loaded.completed) return f;

    GenerationInputs in;
    in.imagePath = images;
    in.maxPixelAreaText = QStringLiteral("500000");
    in.imageQuality = int(ImageQualityIndex::Normal);
    in.homePage = QStringLiteral("https://example.com");
    in.source = sourceLine(SourceKind::CustomCsv).offer;
    in.currencyCode = loaded.currency.value_or(QStringLiteral("EUR"));
    in.database.finalVacuum = vacuum;
    in.paths = paths;
    in.pictureWorkers = workers;
    in.database.startNewDatabase = existing.isEmpty();
    int counter = 1;
    if (!keepAs.isEmpty()) QFile::remove(paths.catalogueDatabasePath());
    if (!existing.isEmpty() && !QFile::copy(existing, paths.catalogueDatabasePath())) {
        std::fprintf(stderr, "cannot copy %s\n", existing.toUtf8().constData());
        return f;
    }

    resetPeakMemory();
    feedback.start();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer t;
    t.start();
    const GenerationOutcome out = GenerateDatabase(in, table, counter, feedback, ui).run();
    f.seconds = double(t.nsecsElapsed()) / 1e9;
    f.cpu = cpuSeconds() - cpuBefore;
    feedback.stop();
    f.peakMb = peakMemoryMb();
    f.longestGapMs = feedback.longestGapMs();
    f.gapAfter = feedback.longestGapAfter();
    f.gapUntil = feedback.longestGapUntil();
    f.reports = feedback.progressReports();
    f.models = out.modelCount;
    f.reused = out.report.picturesReused;
    f.prepared = out.report.picturesStored - out.report.picturesReused;
    if (!out.errorMessage.isEmpty()) {
        std::fprintf(stderr, "run ended with: %s\n", out.errorMessage.toUtf8().constData());
        return f;
    }
    if (!keepAs.isEmpty()) {
        QFile::remove(keepAs);
        QFile::rename(paths.catalogueDatabasePath(), keepAs);
    }
    f.ok = true;
    return f;
}

void print(const char* name, const char* rateName, const Figures& f, bool pictureCounts = false) {
    std::printf("%s %s=%.2f %s=%d seconds=%.3f cpu_seconds=%.3f", name, rateName, f.models / f.seconds,
                std::strcmp(rateName, "pictures_per_s") == 0 ? "pictures" : "models", f.models, f.seconds, f.cpu);
    if (pictureCounts) std::printf(" reused=%d prepared=%d", f.reused, f.prepared);
    std::printf("\n");
    std::printf("%s peak_rss_mb=%.1f\n", name, f.peakMb);
    std::printf("%s longest_progress_gap_ms=%.1f after=\"%s\" until=\"%s\" progress_reports=%d\n", name,
                f.longestGapMs, f.gapAfter.toUtf8().constData(), f.gapUntil.toUtf8().constData(), f.reports);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Args args(argc, argv,
                    {QStringLiteral("rows"), QStringLiteral("photos"), QStringLiteral("picture_models"),
                     QStringLiteral("seed"), QStringLiteral("dir"), QStringLiteral("workers"),
                     QStringLiteral("vacuum"), QStringLiteral("template"), QStringLiteral("prepare"),
                     QStringLiteral("update"), QStringLiteral("reuse_models"), QStringLiteral("reuse")});
    const int rows = int(args.number(QStringLiteral("rows"), 10000));
    const int photos = int(args.number(QStringLiteral("photos"), 40));
    const int pictureModels = int(args.number(QStringLiteral("picture_models"), photos));
    const auto seed = unsigned(args.number(QStringLiteral("seed"), 1));
    const int workers = int(args.number(QStringLiteral("workers"), defaultPictureWorkers()));
    const bool vacuum = args.number(QStringLiteral("vacuum"), 0) != 0;
    const bool prepareOnly = args.number(QStringLiteral("prepare"), 0) != 0;
    const bool updateRun = args.number(QStringLiteral("update"), 0) != 0;
    const int reuseModels = int(args.number(QStringLiteral("reuse_models"), 0));
    const QString reuse = args.text(QStringLiteral("reuse"), QStringLiteral("warm"));
    if (reuse != QLatin1String("cold") && reuse != QLatin1String("warm") && reuse != QLatin1String("changed")) {
        std::fprintf(stderr, "reuse= wants cold, warm or changed\n");
        return 2;
    }
    const QString templ = args.text(QStringLiteral("template"), QCoreApplication::applicationDirPath() +
                                                                    QStringLiteral("/../dist/Quarzel-Empty.sqlite"));
    if (!initImaging()) {
        std::fprintf(stderr, "libvips did not start\n");
        return 1;
    }
    QTemporaryDir tmp;
    const QDir dir(args.text(QStringLiteral("dir"), tmp.path()));
    QDir().mkpath(dir.path());
    const AppPaths paths = AppPaths::forExecutable(dir.filePath(QStringLiteral("brevant")));
    QFile::remove(paths.templateDatabasePath());
    if (!QFile::copy(templ, paths.templateDatabasePath())) {
        std::fprintf(stderr, "template database missing: %s\n", templ.toUtf8().constData());
        return 1;
    }

    const QString modelsCsv = dir.filePath(QStringLiteral("models.csv"));
    const QString picturesCsv = dir.filePath(QStringLiteral("pictures.csv"));
    const bool pictureRun = photos > 0 && pictureModels > 0;
    if (rows > 0 && !ensureModelCsv(modelsCsv, rows, seed, 0)) return 1;
    if (pictureRun && (!ensurePhotos(dir.filePath(QStringLiteral("photos")), photos, seed) ||
                       !ensureModelCsv(picturesCsv, pictureModels, seed, photos)))
        return 1;
    const QString reuseCsv = dir.filePath(QStringLiteral("reuse-%1.csv").arg(reuseModels));
    if (reuseModels > 0 && photos > 0 &&
        (!ensurePhotos(dir.filePath(QStringLiteral("photos")), photos, seed) ||
         !ensurePhotoLinks(dir, reuseModels, photos) || !ensureModelCsv(reuseCsv, reuseModels, seed, photos, true)))
        return 1;
    if (prepareOnly) return 0;

    if (rows > 0) {
        // No picture file exists below this folder: every model falls back to the
        // no-image picture and gets none.
        const QString noPhotos = dir.filePath(QStringLiteral("no-photos/"));
        QDir().mkpath(noPhotos);
        const QString built = dir.filePath(QStringLiteral("catalogue-no-pictures.sqlite"));
        const Figures f = timeRun(paths, modelsCsv, noPhotos, workers, vacuum, built);
        if (!f.ok) return 1;
        print("generation_no_pictures", "models_per_s", f);
        if (updateRun) {
            const Figures u = timeRun(paths, modelsCsv, noPhotos, workers, vacuum,
                                      dir.filePath(QStringLiteral("catalogue-updated.sqlite")), built);
            if (!u.ok) return 1;
            print("generation_update", "models_per_s", u);
        }
    }
    if (pictureRun) {
        const Figures f = timeRun(paths, picturesCsv, dir.path(), workers, vacuum,
                                  dir.filePath(QStringLiteral("catalogue-pictures.sqlite")));
        if (!f.ok) return 1;
        print("generation_pictures_normal", "pictures_per_s", f);
    }
    if (reuseModels > 0 && photos > 0) {
        // A program folder of its own, whose catalogue and record stay from call to call.
        const AppPaths reusePaths = AppPaths::forExecutable(dir.filePath(QStringLiteral("reuse/brevant")));
        QDir().mkpath(dir.filePath(QStringLiteral("reuse")));
        QFile::remove(reusePaths.templateDatabasePath());
        if (!QFile::copy(paths.templateDatabasePath(), reusePaths.templateDatabasePath())) return 1;
        if (reuse == QLatin1String("cold")) {
            QFile::remove(reusePaths.catalogueDatabasePath());
            QFile::remove(pictureRecordOf(reusePaths.outputFolder()));
        }
        if (reuse == QLatin1String("changed") &&
            !replaceWithCopy(dir.filePath(QStringLiteral("links/") + photoLinkName(reuseModels / 2)))) {
            std::fprintf(stderr, "cannot replace the photo of model %d\n", reuseModels / 2);
            return 1;
        }
        const Figures f = timeRun(reusePaths, reuseCsv, dir.path(), workers, vacuum, QString());
        if (!f.ok) return 1;
        print(("generation_reuse_" + reuse.toStdString()).c_str(), "models_per_s", f, true);
    }
    return 0;
}
