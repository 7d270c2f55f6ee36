// Times the final VACUUM of a generation run on a given catalogue, the way the run does
// it: on a private work copy opened for a run, put in place when it is done.
//
//   vacuum_bench catalogue=<file>
//
// The catalogue file is copied first (not timed) and left as it was. Prints:
//   final_vacuum seconds=<s> cpu_seconds=<s> catalogue_mb=<mb> peak_rss_mb=<mb>
//   final_vacuum longest_progress_gap_ms=<ms> after=<report> until=<report>
// peak_rss_mb is the process's peak resident memory during the VACUUM.
#include "BenchData.h"

#include "catalogue/CatalogueDatabase.h"
#include "catalogue/FinishingSteps.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <unistd.h>

using namespace brevant;
using namespace brevant::bench;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Args args(argc, argv, {QStringLiteral("catalogue")});
    const QString source = args.text(QStringLiteral("catalogue"));
    if (!QFileInfo(source).isFile()) {
        std::fprintf(stderr, "catalogue= wants an existing catalogue file\n");
        return 2;
    }
    // Beside the source, so the copy stays on its file system (a large catalogue may
    // not fit in the temporary folder).
    QTemporaryDir tmp(QFileInfo(source).absolutePath() + QStringLiteral("/vacuum-bench-XXXXXX"));
    const QString path = QDir(tmp.path()).filePath(QStringLiteral("Quarzel.sqlite"));
    if (!QFile::copy(source, path)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
        return 1;
    }
    // The copy is the bench's own preparation: on the disk before the clock starts, so
    // the system's writing of some GB of it does not hold back the VACUUM's writes.
    {
        QFile copy(path);
        if (!copy.open(QIODevice::ReadWrite) || ::fsync(copy.handle()) != 0) {
            std::fprintf(stderr, "cannot flush %s\n", qPrintable(path));
            return 1;
        }
    }
    BenchFeedback feedback;
    CatalogueDatabase db(feedback);
    db.openStaged(path, QString());
    const double catalogueMb = double(QFileInfo(path).size()) / 1e6;

    resetPeakMemory();
    feedback.start();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer t;
    t.start();
    runFinalVacuum(db, feedback);
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    feedback.stop();
    const double peak = peakMemoryMb();
    db.close();
    if (!db.publishError().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(db.publishError()));
        return 1;
    }
    std::printf("final_vacuum seconds=%.3f cpu_seconds=%.3f catalogue_mb=%.1f peak_rss_mb=%.1f\n", seconds, cpu,
                catalogueMb, peak);
    std::printf("final_vacuum longest_progress_gap_ms=%.1f after=\"%s\" until=\"%s\"\n", feedback.longestGapMs(),
                qPrintable(feedback.longestGapAfter()), qPrintable(feedback.longestGapUntil()));
    return 0;
}
