// Loads a generated CSV model file the size of a big catalogue with the program's own
// loader and prints, one line per figure:
//
//   csv_load rows_per_s=<r> rows=<n> seconds=<s> cpu_seconds=<s>
//   csv_load peak_rss_mb=<mb>
//   table_filter seconds=<s> rows=<n> visible=<n>
//
// Usage: csv_load_bench [rows=100000] [seed=1] [dir=<folder>] [file=<csv>] [load=<file> [label=<name>]]
// The same rows and seed always give the same file. With dir= the file is
// <dir>/models.csv and stays there (reused by the next run with the same settings),
// so other tools can be timed on the very same rows; file= names the file itself.
// load= loads that models file as it is instead (the same rows saved as a spreadsheet,
// bench/csv_to_xlsx.py), its lines named label (csv_load by default).
#include "BenchData.h"

#include "sources/CsvModelLoader.h"
#include "sources/ModelTable.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace brevant;
using namespace brevant::bench;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Args args(argc, argv, {QStringLiteral("rows"), QStringLiteral("seed"), QStringLiteral("dir"),
                                 QStringLiteral("file"), QStringLiteral("load"), QStringLiteral("label")});
    const int rows = int(args.number(QStringLiteral("rows"), 100000));
    const auto seed = unsigned(args.number(QStringLiteral("seed"), 1));
    QTemporaryDir tmp;
    QString path = args.text(QStringLiteral("load"));
    const QByteArray label = args.text(QStringLiteral("label"), QStringLiteral("csv_load")).toUtf8();
    if (path.isEmpty()) {
        path = args.text(QStringLiteral("file"));
        if (path.isEmpty()) {
            const QString dir = args.text(QStringLiteral("dir"), tmp.path());
            QDir().mkpath(dir);
            path = QDir(dir).filePath(QStringLiteral("models.csv"));
        }
        if (!ensureModelCsv(path, rows, seed, 0)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }

    ModelTable table;
    BenchFeedback feedback;
    QuietUi ui;
    CsvModelLoader loader(table, feedback, ui);
    CsvLoadOptions options;
    options.regional = RegionalSettings::comma();
    resetPeakMemory();
    feedback.start();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer t;
    t.start();
    const CsvLoadResult r = loader.load(path, options);
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    feedback.stop();
    if (!r.completed) {
        std::fprintf(stderr, "the load of %s did not complete: %s\n", qPrintable(path), qPrintable(r.errorText));
        return 1;
    }
    const char* name = label.constData();
    std::printf("%s rows_per_s=%.0f rows=%d seconds=%.3f cpu_seconds=%.3f\n", name, table.rowCount() / seconds,
                table.rowCount(), seconds, cpu);
    std::printf("%s peak_rss_mb=%.1f\n", name, peakMemoryMb());
    std::printf("%s longest_progress_gap_ms=%.1f after=\"%s\" until=\"%s\" progress_reports=%d\n", name,
                feedback.longestGapMs(), qPrintable(feedback.longestGapAfter()), qPrintable(feedback.longestGapUntil()),
                feedback.progressReports());

    // What a language choice costs: every row passes through the filters again.
    QStringList keys;
    for (const CategoryTriple& tr : table.triples().rows()) keys << tr.chiaveCategoria;
    table.setCategoryFilter(QStringLiteral("bench"), keys);
    table.setFiltered(true);
    table.setRowFilter([](const ModelRow& row) { return row.number(Field::LCID) == 1040; });
    t.restart();
    const int visible = table.visibleCount();
    std::printf("table_filter seconds=%.3f rows=%d visible=%d\n", t.nsecsElapsed() / 1e9, table.rowCount(), visible);
    return 0;
}
