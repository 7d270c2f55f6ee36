// Times generation runs without a window on data made here, deterministic for a seed:
// a run of N models without pictures, and a run of M models each with its own
// photo-like 4000 × 3000 JPEG at image quality "Normal".
//
//   generation_bench [--models N] [--pictures M] [--seed S] [--workdir DIR] [--workers W]
//                    [--template FILE]
// The template database defaults to the build's dist folder beside bench/.
//
// Prints one line per figure:
//   generation_no_pictures models=<N> seconds=<s> models_per_s=<r>
//   generation_no_pictures cpu_seconds=<s>
//   generation_no_pictures peak_rss_mb=<mb>
//   generation_pictures_normal pictures=<M> seconds=<s> pictures_per_s=<r>
//   generation_pictures_normal cpu_seconds=<s>
//   generation_pictures_normal peak_rss_mb=<mb>
// cpu_seconds (all threads) helps to read the wall-clock figures on a busy machine.
#include <vips/vips8>

#include "app/shell/AppPaths.h"
#include "app/shell/Feedback.h"
#include "app/shell/PlatformUi.h"
#include "catalogue/GenerationRun.h"
#include "catalogue/Imaging.h"
#include "catalogue/Pictures.h"
#include "sources/ModelTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>

using namespace brevant;

namespace {

class QuietFeedback : public Feedback {
public:
    void setStatusText(const QString&) override {}
    void showProgress(int, int) override {}
    void resetProgress() override {}
    void writeLog(const QString& text, bool haltAfter, bool, bool) override {
        ++lines;
        if (lines <= 3) std::fprintf(stderr, "log: %s\n", text.toUtf8().constData());
        if (haltAfter) throw ProgramHalted();
    }
    int lines = 0;
};

class YesUi : public PlatformUi {
public:
    void message(const QString&) override {}
    void information(const QString&) override {}
    void error(const QString&) override {}
    Answer questionYesNoCancel(const QString&) override { return Answer::Yes; }
    QString openFileName(const QString&, const QString&) override { return {}; }
    QString folder(const QString&) override { return {}; }
    void openUrl(const QString&) override {}
    void showInFileManager(const QString&) override {}
};

// Peak resident memory since the last reset, from the kernel's high-water mark.
void resetPeakMemory() {
    std::ofstream(std::string("/proc/self/clear_refs")) << "5";
}
double peakMemoryMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Models of a jeweller's catalogue: 20 families × 10 groups × 5 subgroups, prices,
// weights, apostrophes in some descriptions.
void fillModels(ModelTable& table, int count, unsigned seed, bool withPictures) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> price(20, 4000), weight(0.5, 40);
    const char* metals[] = {"AU", "AG", "PT"};
    const char* words[] = {"Anello", "Collana", "Bracciale", "Orecchini", "Ciondolo"};
    table.clear();
    table.beginUpdate();
    for (int i = 0; i < count; ++i) {
        ModelRow r;
        const int fam = int(rng() % 20), grp = int(rng() % 10), sub = int(rng() % 5);
        r.setText(Field::ARTICOLO, QStringLiteral("M%1").arg(i, 6, 10, QLatin1Char('0')));
        r.setText(Field::ID_ANB_ART_METALLI, QLatin1String(metals[i % 3]));
        r.setNumber(Field::TITOLO, i % 3 == 1 ? 925 : 750);
        r.setText(Field::ID_ANB_ART_COLORI, QStringLiteral("G"));
        r.setText(Field::DESCRIZIONE_ARTICOLO,
                  QStringLiteral("%1 d'oro modello %2, lavorazione a mano").arg(QLatin1String(words[i % 5])).arg(i));
        r.setText(Field::CODICE_BARRE, i % 4 ? QString::number(8000000000000LL + i) : QStringLiteral("0"));
        r.setNumber(Field::COMM_PESO_LORDO, weight(rng));
        r.setNumber(Field::COMM_PREZZO_1, price(rng));
        r.setNumber(Field::COMM_PREZZO_2, price(rng));
        r.setNumber(Field::COSTO, price(rng) / 2);
        r.setText(Field::COMM_ID_ANB_MONETE, QStringLiteral("EUR"));
        r.setText(Field::ID_ANB_ART_FAMIGL, QStringLiteral("F%1").arg(fam));
        r.setText(Field::ID_ANB_ART_GRUPPI, QStringLiteral("G%1").arg(grp));
        r.setText(Field::ID_ANB_ART_SOT_GRU, QStringLiteral("S%1").arg(sub));
        r.setText(Field::DESCRIZIONE_FAMIGLIA, QStringLiteral("Famiglia %1").arg(fam));
        r.setText(Field::DESCRIZIONE_GRUPPO, QStringLiteral("Gruppo %1").arg(grp));
        r.setText(Field::DESCRIZIONE_SOTTOGRUPPO, QStringLiteral("Sottogruppo %1").arg(sub));
        r.setDateTime(Field::DATA_CREAZIONE, QDateTime(QDate(2020, 1, 1).addDays(i % 900), QTime(10, 30, 0)));
        if (withPictures) r.setText(Field::PATH_RELATIVA, QStringLiteral("photo%1.jpg").arg(i));
        table.append(std::move(r));
    }
    table.endUpdate();
}

// A 4000 × 3000 picture that compresses like a photograph: a smooth colour gradient,
// grain, and a few soft shapes, saved at quality 90.
void writePhoto(const QString& path, unsigned seed) {
    using vips::VImage;
    std::mt19937 rng(seed);
    const int w = 4000, h = 3000;
    VImage xy = VImage::xyz(w, h);
    VImage x = xy.extract_band(0), y = xy.extract_band(1);
    const double a = 40 + rng() % 80, b = 40 + rng() % 80;
    VImage r = x * (a / w) + y * (120.0 / h) + 60;
    VImage g = x * (90.0 / w) + y * (b / h) + 50;
    VImage bl = (x + y) * (70.0 / (w + h)) + 90;
    VImage img = r.bandjoin(g).bandjoin(bl);
    img = img + VImage::gaussnoise(w, h, VImage::option()->set("sigma", 9.0)->set("seed", int(seed)));
    img = img.cast(VIPS_FORMAT_UCHAR).copy_memory();
    for (int i = 0; i < 6; ++i) {
        const int cx = int(rng() % w), cy = int(rng() % h), rad = 100 + int(rng() % 700);
        img.draw_circle({double(rng() % 256), double(rng() % 256), double(rng() % 256)}, cx, cy, rad,
                        VImage::option()->set("fill", true));
    }
    img = img.gaussblur(1.2).cast(VIPS_FORMAT_UCHAR);
    img = img + VImage::gaussnoise(w, h, VImage::option()->set("sigma", 4.0)->set("seed", int(seed) + 1));
    img.cast(VIPS_FORMAT_UCHAR).jpegsave(path.toUtf8().constData(), VImage::option()->set("Q", 90));
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Figures {
    double seconds = 0;
    double cpu = 0;
    double peakMb = 0;
};

Figures timeRun(const AppPaths& paths, ModelTable& table, const QString& images, int workers) {
    QuietFeedback feedback;
    YesUi ui;
    GenerationInputs in;
    in.imagePath = images;
    in.maxPixelAreaText = QStringLiteral("500000");
    in.imageQuality = QualityNormal;
    in.homePage = QStringLiteral("https://example.com");
    in.importType = 2;
    in.paths = paths;
    in.pictureWorkers = workers;
    int counter = 1;
    QFile::remove(paths.catalogueDatabasePath());
    resetPeakMemory();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer t;
    t.start();
    const GenerationOutcome out = GenerateDatabase(in, table, counter, feedback, ui).run();
    Figures f;
    f.seconds = double(t.nsecsElapsed()) / 1e9;
    f.cpu = cpuSeconds() - cpuBefore;
    f.peakMb = peakMemoryMb();
    if (!out.errorMessage.isEmpty()) std::fprintf(stderr, "run ended with: %s\n", out.errorMessage.toUtf8().constData());
    return f;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int models = 10000, pictures = 40, workers = 2;
    unsigned seed = 1;
    QString workdir;
    QString templ = QCoreApplication::applicationDirPath() + QStringLiteral("/../dist/Quarzel-Empty.sqlite");
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--models")) models = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--pictures")) pictures = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--seed")) seed = args[i + 1].toUInt();
        else if (args[i] == QLatin1String("--workdir")) workdir = args[i + 1];
        else if (args[i] == QLatin1String("--workers")) workers = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--template")) templ = args[i + 1];
    }
    if (!InitImaging()) {
        std::fprintf(stderr, "libvips did not start\n");
        return 1;
    }
    QTemporaryDir tmp;
    if (workdir.isEmpty()) workdir = tmp.path();
    QDir().mkpath(workdir);
    const AppPaths paths = AppPaths::forExecutable(QDir(workdir).filePath(QStringLiteral("brevant")));
    QFile::remove(paths.templateDatabasePath());
    if (!QFile::copy(templ, paths.templateDatabasePath())) {
        std::fprintf(stderr, "template database missing: %s\n", templ.toUtf8().constData());
        return 1;
    }
    const QString images = QDir(workdir).filePath(QStringLiteral("photos/"));
    QDir().mkpath(images);

    ModelTable table;
    if (models > 0) {
        fillModels(table, models, seed, false);
        const Figures f = timeRun(paths, table, images, workers);
        std::printf("generation_no_pictures models=%d seconds=%.3f models_per_s=%.1f\n", models, f.seconds,
                    models / f.seconds);
        std::printf("generation_no_pictures cpu_seconds=%.3f\n", f.cpu);
        std::printf("generation_no_pictures peak_rss_mb=%.1f\n", f.peakMb);
        std::fflush(stdout);
    }
    if (pictures > 0) {
        // Photos are kept in the work folder between runs of the benchmark.
        for (int i = 0; i < pictures; ++i) {
            const QString path = images + QStringLiteral("photo%1.jpg").arg(i);
            const QString stamp = path + QStringLiteral(".seed%1").arg(seed);
            if (QFileInfo::exists(path) && QFileInfo::exists(stamp)) continue;
            writePhoto(path, seed * 100003u + unsigned(i));
            QFile(stamp).open(QIODevice::WriteOnly);
        }
        fillModels(table, pictures, seed, true);
        const Figures f = timeRun(paths, table, images, workers);
        std::printf("generation_pictures_normal pictures=%d seconds=%.3f pictures_per_s=%.2f\n", pictures, f.seconds,
                    pictures / f.seconds);
        std::printf("generation_pictures_normal cpu_seconds=%.3f\n", f.cpu);
        std::printf("generation_pictures_normal peak_rss_mb=%.1f\n", f.peakMb);
    }
    return 0;
}
