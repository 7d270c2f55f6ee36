#pragma once
// What the benchmark programs share: their key=value arguments, the generated model
// CSV (deterministic for its size and seed, kept in a folder so other tools can read
// the very same file), CPU and memory figures, and quiet stand-ins for the window.
#include "core/Feedback.h"
#include "core/PlatformUi.h"
#include "sources/CsvFormat.h"
#include "sources/CsvModelLoader.h"
#include "sources/ModelTable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>

namespace brevant::bench {

/// Arguments of the form key=value; unknown keys are an error, so a typo does not
/// silently measure the defaults.
class Args {
public:
    Args(int argc, char** argv, const QStringList& known) {
        for (int i = 1; i < argc; ++i) {
            const QString a = QString::fromLocal8Bit(argv[i]);
            const qsizetype eq = a.indexOf(QLatin1Char('='));
            const QString key = eq > 0 ? a.left(eq) : a;
            if (eq <= 0 || !known.contains(key)) {
                std::fprintf(stderr, "unknown argument '%s'; known: %s (each as key=value)\n", argv[i],
                             qPrintable(known.join(QLatin1String(", "))));
                std::exit(2);
            }
            m_values.insert(key, a.mid(eq + 1));
        }
    }
    QString text(const QString& key, const QString& def = QString()) const { return m_values.value(key, def); }
    long long number(const QString& key, long long def) const {
        if (!m_values.contains(key)) return def;
        bool ok = false;
        const long long v = m_values.value(key).toLongLong(&ok);
        if (!ok || v < 0) {
            std::fprintf(stderr, "%s= wants a whole number >= 0\n", qPrintable(key));
            std::exit(2);
        }
        return v;
    }

private:
    QHash<QString, QString> m_values;
};

/// CPU seconds of the process so far, all threads: on a shared machine the wall
/// clock also counts other people's work.
inline double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

/// Starts a new peak-memory measurement: the kernel's high-water mark of resident
/// memory is set back to the current size.
inline void resetPeakMemory() { std::ofstream(std::string("/proc/self/clear_refs")) << "5"; }

/// Peak resident memory in MB since the last resetPeakMemory() (or the start).
inline double peakMemoryMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

/// Stands in for the window: counts reports and finds the longest stretch of wall
/// time in which the window could not repaint. Like the window, it takes a report or
/// a keep-alive as a chance to repaint only when the last one is at least 30 ms old
/// (the window lets events through no more often than that), so a stall that starts
/// just after a skipped report is measured from the chance before it.
class BenchFeedback : public Feedback {
public:
    void start() {
        m_clock.start();
        m_last = 0;
        m_longestGapNs = 0;
        m_reports = 0;
        m_keepAlives = 0;
        m_logLines = 0;
        m_gapAfter = QStringLiteral("start");
        m_lastWhat = QStringLiteral("start");
    }
    /// The end of the measured work counts as a report: a long last step shows too.
    void stop() {
        m_nextWhat = QStringLiteral("end");
        noteAt(m_clock.nsecsElapsed(), true);
        m_lastWhat = QStringLiteral("end");
    }

    void setStatusText(const QString& text) override {
        // BREVANT_BENCH_PHASES=1 shows when each step of a run began, for finding the
        // step that holds the time.
        static const bool phases = qEnvironmentVariableIntValue("BREVANT_BENCH_PHASES") != 0;
        if (phases && !text.isEmpty())
            std::fprintf(stderr, "phase %8.3f s  %s\n", double(m_clock.nsecsElapsed()) / 1e9, text.toUtf8().constData());
        note(text.isEmpty() ? QStringLiteral("status cleared") : QStringLiteral("status '%1'").arg(text));
    }
    void showProgress(int current, int total) override {
        ++m_reports;
        // Building the label for every report would cost more than the report.
        noteProgress(current, total);
    }
    void resetProgress() override {}
    void keepAlive() override {
        ++m_keepAlives;
        m_nextWhat = QStringLiteral("keep-alive");
        noteAt(m_clock.nsecsElapsed());
    }
    void writeLog(const QString& text, bool haltAfter, bool, bool) override {
        ++m_logLines;
        if (m_logLines <= 3) std::fprintf(stderr, "log: %s\n", text.toUtf8().constData());
        if (haltAfter) {
            std::fprintf(stderr, "halted: %s\n", text.toUtf8().constData());
            std::exit(3);
        }
    }

    double longestGapMs() const { return double(m_longestGapNs) / 1e6; }
    /// The report before the longest gap, for finding the step that holds the window.
    QString longestGapAfter() const { return m_gapAfter; }
    /// What ended it: a report, a keep-alive or the end of the work.
    QString longestGapUntil() const { return m_gapUntil; }
    int progressReports() const { return m_reports; }
    int keepAlives() const { return m_keepAlives; }
    int logLines() const { return m_logLines; }

private:
    void noteAt(qint64 now, bool always = false) {
        if (!always && now - m_last < kPumpSpacingNs) return;
        // BREVANT_BENCH_GAPS=<ms> shows every gap of at least that many milliseconds, with
        // what came before it and what ended it.
        static const int showGapsMs = qEnvironmentVariableIntValue("BREVANT_BENCH_GAPS");
        if (showGapsMs > 0 && now - m_last >= qint64(showGapsMs) * 1'000'000)
            std::fprintf(stderr, "gap %8.3f s  %6.1f ms after %s until %s\n", double(m_last) / 1e9,
                         double(now - m_last) / 1e6,
                         (m_lastProgressTotal >= 0 ? QStringLiteral("progress %1/%2").arg(m_lastProgress).arg(m_lastProgressTotal)
                                                   : m_lastWhat)
                             .toUtf8()
                             .constData(),
                         m_nextWhat.toUtf8().constData());
        if (now - m_last > m_longestGapNs) {
            m_longestGapNs = now - m_last;
            m_gapAfter = m_lastWhat;
            if (m_lastProgressTotal >= 0)
                m_gapAfter = QStringLiteral("progress %1/%2").arg(m_lastProgress).arg(m_lastProgressTotal);
            m_gapUntil = m_nextWhat;
        }
        m_last = now;
    }
    void note(const QString& what) {
        m_nextWhat = what;
        noteAt(m_clock.nsecsElapsed());
        m_lastWhat = what;
        m_lastProgressTotal = -1;
    }
    void noteProgress(int current, int total) {
        m_nextWhat = QStringLiteral("a progress report");
        noteAt(m_clock.nsecsElapsed());
        m_lastProgress = current;
        m_lastProgressTotal = total;
    }

    static constexpr qint64 kPumpSpacingNs = 30'000'000;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    int m_keepAlives = 0;
    qint64 m_longestGapNs = 0;
    int m_reports = 0;
    int m_logLines = 0;
    QString m_gapAfter;
    QString m_gapUntil;
    QString m_lastWhat;
    QString m_nextWhat;
    int m_lastProgress = 0;
    int m_lastProgressTotal = -1;
};

/// Answers Yes to the overwrite question and shows nothing.
class QuietUi : public PlatformUi {
public:
    void message(const QString&) override {}
    void information(const QString&) override {}
    void error(const QString& text) override { std::fprintf(stderr, "error box: %s\n", text.toUtf8().constData()); }
    Answer questionYesNoCancel(const QString&, const QString&, Answer) override { return Answer::Yes; }
    QString openFileName(const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&) override { return {}; }
    QString folder(const QString&) override { return {}; }
    void openUrl(const QString&) override {}
    void showInFileManager(const QString&) override {}
    void notify(const QString&, const QString&) override {}
};

/// Name of the photo a model of the picture CSV points at (below the image path).
inline QString photoName(int index) { return QStringLiteral("photo%1.jpg").arg(index, 5, 10, QLatin1Char('0')); }
/// Name of a model's own photo file in the folder "links": a hard link to one of the
/// shared photos, so that every model names a file of its own.
inline QString photoLinkName(int model) { return QStringLiteral("model%1.jpg").arg(model, 7, 10, QLatin1Char('0')); }

/// Writes rows of the 30-column layout as a jeweller's export would: decimal commas,
/// prices with currency codes, apostrophes, quoted commas, 20 families of 10 groups
/// of 5 subgroups, two languages, no animations. With photos > 0 the model pictures
/// are "photos\photoNNNNN.jpg", model i using photo i % photos, or with ownPhotos
/// "links\modelNNNNNNN.jpg" (photoLinkName(i)); otherwise they name files that don't
/// exist. Returns the file size, -1 when it cannot be written.
inline qint64 writeModelCsv(const QString& path, int rows, unsigned seed, int photos, bool ownPhotos = false) {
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
        f[13] = photos > 0 ? (ownPhotos ? QStringLiteral("links\\") + photoLinkName(i)
                                        : QStringLiteral("photos\\") + photoName(i % photos))
                           : QStringLiteral("foto\\%1.jpg").arg(f[0]);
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
    return file.error() == QFileDevice::NoError ? file.size() : -1;
}

/// The CSV at path for these rows, seed and photos: written when missing or made
/// with other settings (a stamp file beside it remembers them), else kept as it is.
/// Returns false when it cannot be written.
inline bool ensureModelCsv(const QString& path, int rows, unsigned seed, int photos, bool ownPhotos = false) {
    const QString stamp = path + QStringLiteral(".made-with");
    const QByteArray settings = QStringLiteral("rows=%1 seed=%2 photos=%3%4\n")
                                    .arg(rows)
                                    .arg(seed)
                                    .arg(photos)
                                    .arg(ownPhotos ? QStringLiteral(" own") : QString())
                                    .toUtf8();
    QFile s(stamp);
    if (QFileInfo::exists(path) && s.open(QIODevice::ReadOnly) && s.readAll() == settings) return true;
    s.close();
    QFile::remove(stamp);
    QElapsedTimer t;
    t.start();
    const qint64 bytes = writeModelCsv(path, rows, seed, photos, ownPhotos);
    if (bytes < 0) return false;
    std::fprintf(stderr, "wrote %s: %d rows, %lld bytes, %.2f s\n", path.toUtf8().constData(), rows,
                 static_cast<long long>(bytes), t.elapsed() / 1000.0);
    if (!s.open(QIODevice::WriteOnly)) return false;
    s.write(settings);
    return true;
}

/// Loads a CSV made by writeModelCsv into table with the program's own loader, as a
/// user's run starts (decimal commas, as the file is written). False when the load
/// stopped.
inline bool loadModelCsv(ModelTable& table, const QString& csv) {
    BenchFeedback feedback;
    QuietUi ui;
    CsvModelLoader loader(table, feedback, ui);
    CsvLoadOptions options;
    options.regional = RegionalSettings::comma();
    return loader.load(csv, options).completed;
}

} // namespace brevant::bench
