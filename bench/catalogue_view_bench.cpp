// Times the read-only look inside a catalogue on one made here: `rows` models, every
// one with a stored picture (one of `pictures` camera-like JPEGs at "Normal", 816 × 612),
// every big_every-th model moved into one large category that the view opens first.
//
//   catalogue_view_bench [rows=100000] [seed=1] [dir=<folder>] [pictures=60] [big_every=2]
//                        [steps=300] [prepare=0]
//
// prepare=1 only makes the catalogue (several GB; it takes minutes) and exits, so that
// the measured run's peak memory is the view's alone. The view runs on the offscreen
// platform, painting into memory as on a screen.
//
// Prints:
//   catalogue_view open_ms=<ms> models=<n> categories=<n> first_category_models=<n>
//   catalogue_view first_pictures_ms=<ms> cards_on_screen=<n>
//   catalogue_view scroll frames=<n> mean_ms=<ms> p95_ms=<ms> max_ms=<ms> frames_over_16ms=<n> cards_waiting_per_frame=<n>
//   catalogue_view scroll window_thread_cpu_p95_ms=<ms> max_ms=<ms>
//   catalogue_view scroll cards_waiting_at_end=<n> settled_ms=<ms>
//   catalogue_view jump_to_end_ms=<ms> pictures_ms=<ms>
//   catalogue_view close_ms=<ms> peak_rss_mb=<mb> cached_pictures=<n>
// open_ms: from creating the view to its first painted cards; a frame is one scroll
// step (a third of a page, as a wheel or a dragged bar moves) painted whole, one every
// 16.7 ms as on a 60 Hz screen; cards_waiting_per_frame counts the cards that still
// show no picture when the next frame is due.
#include "BenchCatalogue.h"
#include "BenchData.h"

#include "catalogue/GenerationRun.h"
#include "catalogue/StoredPictureDecoder.h"
#include "catalogue/widgets/CatalogueView.h"
#include "core/AppPaths.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <ctime>
#include <sqlite3.h>

using namespace brevant;
using namespace brevant::bench;

namespace {

/// A camera-like picture as a run stores it: shading, shapes and a little grain.
QByteArray storedPicture(int index, unsigned seed) {
    std::mt19937 rng(seed * 977 + unsigned(index));
    QImage img(816, 612, QImage::Format_RGB32);
    const int r0 = int(rng() % 120) + 60, g0 = int(rng() % 120) + 60, b0 = int(rng() % 120) + 60;
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int grain = int(rng() % 9) - 4;
            line[x] = qRgb(qBound(0, r0 + x / 12 + grain, 255), qBound(0, g0 + y / 10 + grain, 255),
                           qBound(0, b0 + (x + y) / 20 + grain, 255));
        }
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 6; ++i) {
        p.setBrush(QColor(int(rng() % 256), int(rng() % 256), int(rng() % 256)));
        p.drawEllipse(QRect(int(rng() % 700), int(rng() % 500), 40 + int(rng() % 200), 40 + int(rng() % 200)));
    }
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPG", 80);
    return bytes;
}

bool exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    std::fprintf(stderr, "%s: %s\n", sql, error ? error : "?");
    sqlite3_free(error);
    return false;
}

bool makeCatalogue(const QString& file, const QString& stampText, const AppPaths& paths, const QString& csv,
                   const QString& noPhotos, int pictures, int bigEvery, unsigned seed) {
    const QString stamp = file + QStringLiteral(".made-with");
    QFile s(stamp);
    if (QFileInfo::exists(file) && s.open(QIODevice::ReadOnly) && s.readAll() == stampText.toUtf8()) return true;
    s.close();
    QElapsedTimer t;
    t.start();
    ModelTable table;
    if (!loadModelCsv(table, csv)) return false;
    if (!writeCatalogueWithoutPictures(file, paths, table, noPhotos)) return false;

    sqlite3* db = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK) return false;
    bool ok = exec(db, "PRAGMA journal_mode=OFF") && exec(db, "PRAGMA synchronous=OFF") && exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "UPDATE ANT_ART_PAD_FIG SET IMMAGINE_BLOB = ?1 WHERE rowid % ?2 = ?3", -1, &st,
                                  nullptr) == SQLITE_OK;
    qint64 pictureBytes = 0;
    for (int i = 0; ok && i < pictures; ++i) {
        const QByteArray bytes = storedPicture(i, seed);
        pictureBytes += bytes.size();
        sqlite3_bind_blob(st, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, pictures);
        sqlite3_bind_int(st, 3, i);
        ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    // The large category, and the category table rebuilt as a run builds it.
    const QByteArray big = QStringLiteral("UPDATE ANT_ART_PAD_FIG SET ID_ANB_ART_FAMIGL = 'ALL', ID_ANB_ART_GRUPPI = '', "
                                          "ID_ANB_ART_SOT_GRU = '', DESCRIZIONE_FAMIGLIA = 'AAA All models', "
                                          "DESCRIZIONE_GRUPPO = '', DESCRIZIONE_SOTTOGRUPPO = '' WHERE rowid % %1 = 0")
                               .arg(qMax(1, bigEvery))
                               .toUtf8();
    ok = ok && (bigEvery <= 0 || exec(db, big.constData())) && exec(db, "DELETE FROM ANT_ART_FGS") &&
         exec(db, "INSERT INTO ANT_ART_FGS (ID_ANB_ART_FAMIGL, DESCRIZIONE_FAMIGLIA, ID_ANB_ART_GRUPPI, DESCRIZIONE_GRUPPO, "
                  "ID_ANB_ART_SOT_GRU, DESCRIZIONE_SOTTOGRUPPO, COUNTER) SELECT IFNULL(ID_ANB_ART_FAMIGL, ''), "
                  "DESCRIZIONE_FAMIGLIA, IFNULL(ID_ANB_ART_GRUPPI, ''), DESCRIZIONE_GRUPPO, IFNULL(ID_ANB_ART_SOT_GRU, ''), "
                  "DESCRIZIONE_SOTTOGRUPPO, count(*) FROM ANT_ART_PAD_FIG GROUP BY 1, 3, 5 ORDER BY 2, 4, 6") &&
         exec(db, "COMMIT");
    sqlite3_close(db);
    if (!ok) return false;
    std::fprintf(stderr, "made %s: %.1f s, %d pictures of %.0f KB on average, %.1f GB\n", file.toUtf8().constData(),
                 t.elapsed() / 1000.0, pictures, double(pictureBytes) / pictures / 1024.0,
                 double(QFileInfo(file).size()) / (1024.0 * 1024.0 * 1024.0));
    if (!s.open(QIODevice::WriteOnly)) return false;
    s.write(stampText.toUtf8());
    return true;
}

/// The cards the view shows now, and how many of them still wait for their picture.
struct OnScreen {
    int cards = 0;
    int waiting = 0;
};
OnScreen onScreen(QListView* view) {
    OnScreen s;
    QSet<int> rows;
    const QRect area = view->viewport()->rect();
    for (int y = 4; y < area.height(); y += 40) {
        for (int x = 4; x < area.width(); x += 40) {
            const QModelIndex i = view->indexAt(QPoint(x, y));
            if (!i.isValid() || rows.contains(i.row())) continue;
            rows.insert(i.row());
            ++s.cards;
            if (i.data(CatalogueCardModel::PictureWaitingRole).toBool()) ++s.waiting;
        }
    }
    return s;
}

/// Events until every card on screen has its picture; the time it took, in ms.
double settle(QListView* view, int limitMs = 10000) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        view->viewport()->repaint();
        if (onScreen(view).waiting == 0 || t.elapsed() > limitMs) break;
    }
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Args args(argc, argv,
                    {QStringLiteral("rows"), QStringLiteral("seed"), QStringLiteral("dir"), QStringLiteral("pictures"),
                     QStringLiteral("big_every"), QStringLiteral("steps"), QStringLiteral("prepare")});
    const int rows = int(args.number(QStringLiteral("rows"), 100000));
    const auto seed = unsigned(args.number(QStringLiteral("seed"), 1));
    const int pictures = int(std::max<long long>(1, args.number(QStringLiteral("pictures"), 60)));
    const int bigEvery = int(args.number(QStringLiteral("big_every"), 2));
    const int steps = int(args.number(QStringLiteral("steps"), 300));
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
    const QString csv = dir.filePath(QStringLiteral("view-models.csv"));
    if (!ensureModelCsv(csv, rows, seed, 0)) return 1;
    const QString noPhotos = dir.filePath(QStringLiteral("no-photos/"));
    QDir().mkpath(noPhotos);
    const QString catalogue = dir.filePath(QStringLiteral("catalogue-view.sqlite"));
    const QString stamp = QStringLiteral("rows=%1 seed=%2 pictures=%3 big_every=%4\n").arg(rows).arg(seed).arg(pictures).arg(bigEvery);
    if (!makeCatalogue(catalogue, stamp, paths, csv, noPhotos, pictures, bigEvery, seed)) return 1;
    if (args.number(QStringLiteral("prepare"), 0) != 0) return 0;

    resetPeakMemory();
    QElapsedTimer clock;
    clock.start();
    auto view = std::make_unique<CatalogueView>(catalogue);
    QString error;
    if (!view->open(&error)) {
        std::fprintf(stderr, "cannot open: %s\n", error.toUtf8().constData());
        return 1;
    }
    view->show();
    QCoreApplication::processEvents();
    QListView* cards = view->cards();
    cards->viewport()->repaint();
    const double openMs = double(clock.nsecsElapsed()) / 1e6;
    std::printf("catalogue_view open_ms=%.1f models=%d categories=%d first_category_models=%d\n", openMs, rows,
                view->categories()->topLevelItemCount(), view->cardModel()->rowCount());
    const double firstPictures = settle(cards);
    std::printf("catalogue_view first_pictures_ms=%.1f cards_on_screen=%d\n", firstPictures, onScreen(cards).cards);
    std::fflush(stdout);

    // Scrolling down at a steady pace, a third of a page per frame.
    QScrollBar* bar = cards->verticalScrollBar();
    std::vector<double> frames;
    std::vector<double> frameCpu;
    frames.reserve(size_t(steps));
    const auto threadCpuMs = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
    };
    int waitingSeen = 0;
    for (int i = 0; i < steps && bar->value() < bar->maximum(); ++i) {
        QElapsedTimer frame;
        frame.start();
        const double cpuBefore = threadCpuMs();
        // The view moves what it showed and paints the strip that came into sight, as
        // on a screen.
        bar->setValue(bar->value() + std::max(1, bar->pageStep() / 3));
        QCoreApplication::processEvents();
        frames.push_back(double(frame.nsecsElapsed()) / 1e6);
        frameCpu.push_back(threadCpuMs() - cpuBefore);
        // A screen shows a frame every 16.7 ms: the rest of that time the window
        // takes the pictures that arrived.
        while (frame.nsecsElapsed() < 16'700'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        waitingSeen += onScreen(cards).waiting;
    }
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double f : frames) sum += f;
    const auto over = std::count_if(frames.begin(), frames.end(), [](double f) { return f > 16.0; });
    std::printf("catalogue_view scroll frames=%d mean_ms=%.2f p95_ms=%.2f max_ms=%.2f frames_over_16ms=%d "
                "cards_waiting_per_frame=%.1f\n",
                int(frames.size()), frames.empty() ? 0 : sum / double(frames.size()),
                sorted.empty() ? 0 : sorted[size_t(double(sorted.size() - 1) * 0.95)], sorted.empty() ? 0 : sorted.back(),
                int(over), frames.empty() ? 0 : double(waitingSeen) / double(frames.size()));
    std::sort(frameCpu.begin(), frameCpu.end());
    std::printf("catalogue_view scroll window_thread_cpu_p95_ms=%.2f max_ms=%.2f\n",
                frameCpu.empty() ? 0 : frameCpu[size_t(double(frameCpu.size() - 1) * 0.95)],
                frameCpu.empty() ? 0 : frameCpu.back());
    const int waitingAtEnd = onScreen(cards).waiting;
    const double settled = settle(cards);
    std::printf("catalogue_view scroll cards_waiting_at_end=%d settled_ms=%.1f\n", waitingAtEnd, settled);

    clock.restart();
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    cards->viewport()->repaint();
    const double jumpMs = double(clock.nsecsElapsed()) / 1e6;
    const double jumpPictures = settle(cards);
    std::printf("catalogue_view jump_to_end_ms=%.1f pictures_ms=%.1f\n", jumpMs, jumpPictures);

    const int cached = view->cardModel()->cachedPictures();
    clock.restart();
    view->reject();
    view.reset();
    const double closeMs = double(clock.nsecsElapsed()) / 1e6;
    std::printf("catalogue_view close_ms=%.1f peak_rss_mb=%.1f cached_pictures=%d\n", closeMs, peakMemoryMb(), cached);
    return 0;
}
