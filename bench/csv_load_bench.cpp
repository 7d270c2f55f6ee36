// Loads a generated CSV model file the size of a big catalogue and prints how long it
// took and how much memory the process needed, one line per figure:
//
//   csv_generate rows=100000 bytes=31234567 seconds=0.41
//   csv_load rows=100000 seconds=1.23 cpu_seconds=1.20 rows_per_s=81234 peak_rss_mb=210 ...
//   table_filter rows=100000 visible=50000 seconds=0.02
//
// Usage: csv_load_bench [rows=100000] [seed=1] [file=<temporary>]
// The same rows and seed always give the same file.
#include "app/shell/Feedback.h"
#include "app/shell/PlatformUi.h"
#include "sources/CsvFormat.h"
#include "sources/CsvModelLoader.h"
#include "sources/ModelTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

using namespace brevant;

namespace {

class QuietFeedback : public Feedback {
public:
    void setStatusText(const QString&) override {}
    void showProgress(int, int) override { ++reports; }
    void resetProgress() override {}
    void writeLog(const QString& text, bool haltAfter, bool, bool) override {
        if (haltAfter) {
            std::fprintf(stderr, "halted: %s\n", qPrintable(text));
            std::exit(2);
        }
    }
    int reports = 0;
};

class QuietUi : public PlatformUi {
public:
    void message(const QString&) override {}
    void information(const QString&) override {}
    void error(const QString& text) override { std::fprintf(stderr, "error box: %s\n", qPrintable(text)); }
    Answer questionYesNoCancel(const QString&) override { return Answer::Cancel; }
    QString openFileName(const QString&, const QString&) override { return {}; }
    QString folder(const QString&) override { return {}; }
    void openUrl(const QString&) override {}
    void showInFileManager(const QString&) override {}
};

double peakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;   // kilobytes on Linux
}

/// CPU seconds of the process so far: on a shared machine the wall clock also counts
/// other people's work.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double currentRssMb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

/// Writes rows of the 30-column layout as a jeweller's export would: decimal commas,
/// prices with currency codes, apostrophes, quoted commas, 20 families of 10 groups of
/// 5 subgroups, two languages.
qint64 generate(const QString& path, int rows, unsigned seed) {
    static const char* const families[] = {"Anelli", "Bracciali", "Collane", "Orecchini", "Ciondoli",
                                           "Spille", "Gemelli", "Orologi", "Catene", "Fedi",
                                           "Parure", "Cavigliere", "Charms", "Diademi", "Fermacravatta",
                                           "Portachiavi", "Piercing", "Solitari", "Trilogy", "Veretta"};
    static const char* const metals[] = {"AU 18KT", "AU 750", "AG 925", "PT 950", "AU 9KT", "ORO750"};
    static const char* const colours[] = {"ROSSO", "GIALLO", "BIANCO", "", "ROSA"};
    static const char* const currencies[] = {"EUR", "EUR", "EUR", "USD", "GBP", "EURO", "Lire"};
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return -1;
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    out << kExpectedCsvHeader << "\r\n";
    for (int i = 0; i < rows; ++i) {
        const int fam = pick(20), grp = pick(10), sub = pick(5);
        const QString price = QStringLiteral("%1,%2 %3").arg(10 + pick(5000)).arg(pick(100), 2, 10, QLatin1Char('0'))
                                  .arg(QLatin1String(currencies[pick(7)]));
        QStringList f(30);
        f[0] = QStringLiteral("M%1").arg(rows - i, 7, 10, QLatin1Char('0'));   // file order is not key order
        f[1] = pick(10) == 0 ? QString() : QString::number(8000000000000LL + i);
        f[2] = pick(4) == 0 ? QStringLiteral("1033") : QStringLiteral("1040");
        f[3] = pick(3) == 0 ? QStringLiteral("\"Anello d'oro, pietra %1\"").arg(pick(1000))
                            : QStringLiteral("Modello l'%1 con finitura lucida").arg(i);
        f[4] = QLatin1String(metals[pick(6)]);
        f[5] = QStringLiteral("\"%1,%2 gr\"").arg(pick(50)).arg(pick(10));
        f[6] = QStringLiteral("g %1").arg(pick(30));
        f[7] = QStringLiteral("\"%1\"").arg(price);
        f[8] = pick(2) ? QStringLiteral("%1 USD").arg(pick(900)) : QString();
        f[9] = pick(3) ? QString() : QStringLiteral("%1 GBP").arg(pick(900));
        f[10] = QStringLiteral("Cornice %1").arg(pick(9));
        f[11] = QStringLiteral("\"%1,5\"").arg(pick(40));
        f[12] = QStringLiteral("\"%1,25\"").arg(pick(40));
        f[13] = QStringLiteral("foto\\%1.jpg").arg(f[0]);
        f[14] = QLatin1String(families[fam]);
        f[15] = QStringLiteral("Gruppo %1'%2").arg(fam).arg(grp);
        f[16] = QStringLiteral("Sottogruppo %1").arg(sub);
        f[17] = QLatin1String(colours[pick(5)]);
        f[20] = QStringLiteral("Tag %1").arg(pick(50));
        f[21] = QStringLiteral("\"1,%1\"").arg(pick(10));
        f[24] = QStringLiteral("kg");
        f[27] = QStringLiteral("\"%1,00 EUR\"").arg(pick(3000));
        f[28] = QStringLiteral("g");
        f[29] = pick(2) ? QString() : QString::number(i);
        out << f.join(QLatin1Char(',')) << "\r\n";
    }
    out.flush();
    return file.size();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int rows = 100000;
    unsigned seed = 1;
    QString path;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a.startsWith(QLatin1String("rows="))) rows = a.mid(5).toInt();
        else if (a.startsWith(QLatin1String("seed="))) seed = a.mid(5).toUInt();
        else if (a.startsWith(QLatin1String("file="))) path = a.mid(5);
    }
    QTemporaryDir dir;
    if (path.isEmpty()) path = dir.filePath(QStringLiteral("bench.csv"));

    QElapsedTimer t;
    t.start();
    const qint64 bytes = generate(path, rows, seed);
    if (bytes < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("csv_generate rows=%d bytes=%lld seconds=%.2f\n", rows, static_cast<long long>(bytes), t.elapsed() / 1000.0);

    const double before = currentRssMb();
    ModelTable table;
    QuietFeedback feedback;
    QuietUi ui;
    CsvModelLoader loader(table, feedback, ui);
    CsvLoadOptions options;
    options.regional = RegionalSettings::comma();
    t.restart();
    const double cpuBefore = cpuSeconds();
    const CsvLoadResult r = loader.load(path, options);
    const double seconds = t.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    if (!r.completed) return 1;
    std::printf("csv_load rows=%d seconds=%.2f cpu_seconds=%.2f rows_per_s=%.0f peak_rss_mb=%.0f rss_before_mb=%.0f "
                "rss_after_mb=%.0f progress_reports=%d\n",
                table.rowCount(), seconds, cpu, table.rowCount() / seconds, peakRssMb(), before, currentRssMb(),
                feedback.reports);

    // What a language choice costs: every row passes through the filters again.
    QStringList keys;
    for (const CategoryTriple& tr : table.triples().rows()) keys << tr.chiaveCategoria;
    table.setCategoryFilter(QStringLiteral("bench"), keys);
    table.setFiltered(true);
    table.setRowFilter([](const ModelRow& row) { return row.number(Field::LCID) == 1040; });
    t.restart();
    const int visible = table.visibleCount();
    std::printf("table_filter rows=%d visible=%d seconds=%.3f\n", table.rowCount(), visible, t.nsecsElapsed() / 1e9);
    return 0;
}
