// Two measures that put the generation run's picture figures in proportion.
//
//   picture_floor_bench decode dir=<photos> [photos=<n>] [shrink=4] [threads=2]
//       The decode floor: every photo only decoded, at 1/shrink scale (the JPEG
//       decoder's own shrink-on-load), on `threads` threads, and nothing else done
//       with it. No way of storing pictures can be faster than this on the machine.
//         decode_floor photos_per_s=<r> photos=<n> shrink=<s> threads=<t> seconds=<s> cpu_seconds=<s>
//
//   picture_floor_bench psnr dir=<photos> tool=<folder> [photos=<n>]
//       Picture quality against a reference: each photo decoded at full size and
//       reduced with Lanczos-3 to 816 x 612. Measured for the picture the run stores
//       at "Normal" (the program's own preparation), for the other tool's picture of
//       the same photo (tool/<photo name>, e.g. vipsthumbnail's), and for the same
//       preparation with a deeper shrink-on-load (1/4) and the cubic kernel, the
//       candidate a faster run would use.
//         psnr photo=<name> brevant_db=<d> tool_db=<d> shrink4_cubic_db=<d>
//         psnr_mean photos=<n> brevant_db=<d> tool_db=<d> shrink4_cubic_db=<d> brevant_minus_tool_db=<d> worst_brevant_minus_tool_db=<d>
//
//   picture_floor_bench stages dir=<photos> [photos=<n>] [rounds=3]
//       CPU per photo on one thread, the three measured in turn photo by photo so that
//       a machine that changes speed changes all three alike: the floor's decoding,
//       the same decoding into memory, and the whole preparation of a stored picture
//       at "Normal" (decoding, reduction, encoding).
//         stages photos=<n> floor_ms=<ms> decode_ms=<ms> prepare_ms=<ms> beyond_decode_ms=<ms>
//
// Photos are the files photo*.jpg of dir, sorted, the first `photos` of them.
#include <vips/vips8>

#include "BenchData.h"

#include "catalogue/Imaging.h"
#include "catalogue/Pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <atomic>
#include <ctime>
#include <cmath>
#include <thread>

using namespace brevant;
using namespace brevant::bench;
using vips::VImage;

namespace {

constexpr int kStoredWidth = 816;
constexpr int kStoredHeight = 612;

QStringList photoFiles(const QString& folder, int limit) {
    QStringList files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("photo*.jpg")}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    if (limit > 0 && files.size() > limit) files = files.mid(0, limit);
    return files;
}

/// Decodes every file at 1/shrink on `threads` threads; false when one fails.
bool decodeAll(const QStringList& files, int shrink, int threads) {
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        for (int i = next++; i < files.size() && !failed; i = next++) {
            try {
                VImage in = VImage::jpegload(QFile::encodeName(files[i]).constData(), VImage::option()
                                                                                           ->set("shrink", shrink)
                                                                                           ->set("access", VIPS_ACCESS_SEQUENTIAL));
                // avg() pulls every pixel through the decoder and keeps none of them.
                volatile double sink = in.avg();
                (void)sink;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "cannot decode %s: %s\n", qPrintable(files[i]), e.what());
                failed = true;
            }
        }
        vips_thread_shutdown();
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    return !failed;
}

/// Mean squared error of two 8-bit pictures of the same size over all bands, as PSNR in dB.
double psnr(const VImage& a, const VImage& b) {
    const VImage d = a.cast(VIPS_FORMAT_FLOAT) - b.cast(VIPS_FORMAT_FLOAT);
    const double mse = (d * d).avg();
    return mse <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

VImage decodeBytes(const QByteArray& bytes) {
    return VImage::new_from_buffer(bytes.constData(), size_t(bytes.size()), "").copy_memory();
}

/// The reference: the whole photo decoded and reduced with Lanczos-3 to the stored size.
VImage reference(const QString& file) {
    VImage in = VImage::jpegload(QFile::encodeName(file).constData());
    return in
        .resize(double(kStoredWidth) / in.width(), VImage::option()
                                                      ->set("vscale", double(kStoredHeight) / in.height())
                                                      ->set("kernel", VIPS_KERNEL_LANCZOS3))
        .copy_memory();
}

/// The candidate of a faster run: read at 1/4, cubic to the stored size, quality 80.
VImage shrink4Cubic(const QString& file) {
    VImage in = VImage::jpegload(QFile::encodeName(file).constData(), VImage::option()->set("shrink", 4));
    VImage out = in.resize(double(kStoredWidth) / in.width(), VImage::option()
                                                                 ->set("vscale", double(kStoredHeight) / in.height())
                                                                 ->set("kernel", VIPS_KERNEL_CUBIC));
    void* buf = nullptr;
    size_t len = 0;
    out.write_to_buffer(".jpg", &buf, &len, VImage::option()->set("Q", 80));
    const QByteArray bytes(static_cast<const char*>(buf), qsizetype(len));
    g_free(buf);
    return decodeBytes(bytes);
}

int runDecode(const Args& args) {
    const QStringList files = photoFiles(args.text(QStringLiteral("dir")), int(args.number(QStringLiteral("photos"), 0)));
    const int shrink = int(args.number(QStringLiteral("shrink"), 4));
    const int threads = std::max(1, int(args.number(QStringLiteral("threads"), 2)));
    if (files.isEmpty()) {
        std::fprintf(stderr, "no photo*.jpg in dir=\n");
        return 2;
    }
    const double cpuBefore = cpuSeconds();
    QElapsedTimer t;
    t.start();
    if (!decodeAll(files, shrink, threads)) return 1;
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    std::printf("decode_floor photos_per_s=%.2f photos=%lld shrink=%d threads=%d seconds=%.3f cpu_seconds=%.3f\n",
                double(files.size()) / seconds, qlonglong(files.size()), shrink, threads, seconds,
                cpuSeconds() - cpuBefore);
    return 0;
}

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

int runStages(const Args& args) {
    const QStringList files = photoFiles(args.text(QStringLiteral("dir")), int(args.number(QStringLiteral("photos"), 0)));
    const int rounds = std::max(1, int(args.number(QStringLiteral("rounds"), 3)));
    if (files.isEmpty()) {
        std::fprintf(stderr, "no photo*.jpg in dir=\n");
        return 2;
    }
    // One thread per picture, as the run's workers have it.
    vips_concurrency_set(1);
    double floorMs = 0, decodeMs = 0, prepareMs = 0;
    // The first round warms the caches and is not counted.
    for (int round = 0; round <= rounds; ++round) {
        for (const QString& file : files) {
            const QByteArray path = QFile::encodeName(file);
            const auto load = [&] {
                return VImage::jpegload(path.constData(),
                                        VImage::option()->set("shrink", 4)->set("access", VIPS_ACCESS_SEQUENTIAL));
            };
            double t0 = processCpuMs();
            volatile double sink = load().avg();
            (void)sink;
            double t1 = processCpuMs();
            const VImage decoded = load().copy_memory();
            double t2 = processCpuMs();
            const PreparedPicture p = preparePicture(file, int(ImageQualityIndex::Normal), 500000);
            double t3 = processCpuMs();
            if (p.status != PreparedPicture::Status::Ok || decoded.width() <= 0) {
                std::fprintf(stderr, "cannot prepare %s: %s\n", qPrintable(file), qPrintable(p.error));
                return 1;
            }
            if (round == 0) continue;
            floorMs += t1 - t0;
            decodeMs += t2 - t1;
            prepareMs += t3 - t2;
        }
    }
    const double n = double(files.size()) * rounds;
    std::printf("stages photos=%lld floor_ms=%.2f decode_ms=%.2f prepare_ms=%.2f beyond_decode_ms=%.2f\n",
                qlonglong(files.size()), floorMs / n, decodeMs / n, prepareMs / n, (prepareMs - decodeMs) / n);
    return 0;
}

int runPsnr(const Args& args) {
    const QStringList files = photoFiles(args.text(QStringLiteral("dir")), int(args.number(QStringLiteral("photos"), 0)));
    const QDir tool(args.text(QStringLiteral("tool")));
    if (files.isEmpty() || args.text(QStringLiteral("tool")).isEmpty()) {
        std::fprintf(stderr, "psnr needs dir= (photo*.jpg) and tool= (the other tool's pictures)\n");
        return 2;
    }
    double sumOurs = 0, sumTool = 0, sumShrink4 = 0, worst = -1e9;
    for (const QString& file : files) {
        const QString name = QFileInfo(file).fileName();
        try {
            const VImage ref = reference(file);
            const PreparedPicture ours = preparePicture(file, int(ImageQualityIndex::Normal), 500000);
            if (ours.status != PreparedPicture::Status::Ok) {
                std::fprintf(stderr, "cannot prepare %s: %s\n", qPrintable(name), qPrintable(ours.error));
                return 1;
            }
            const VImage stored = decodeBytes(ours.bytes);
            const VImage other = VImage::new_from_file(QFile::encodeName(tool.filePath(name)).constData()).copy_memory();
            for (const VImage* p : {&stored, &other}) {
                if (p->width() != kStoredWidth || p->height() != kStoredHeight) {
                    std::fprintf(stderr, "%s: a picture of %dx%d, not %dx%d\n", qPrintable(name), p->width(),
                                 p->height(), kStoredWidth, kStoredHeight);
                    return 1;
                }
            }
            const double a = psnr(stored, ref), b = psnr(other, ref), c = psnr(shrink4Cubic(file), ref);
            std::printf("psnr photo=%s brevant_db=%.3f tool_db=%.3f shrink4_cubic_db=%.3f\n", qPrintable(name), a, b, c);
            sumOurs += a;
            sumTool += b;
            sumShrink4 += c;
            worst = std::max(worst, b - a);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(name), e.what());
            return 1;
        }
    }
    const double n = double(files.size());
    // worst_... is the largest amount by which the tool beat us on any one photo.
    std::printf("psnr_mean photos=%lld brevant_db=%.3f tool_db=%.3f shrink4_cubic_db=%.3f brevant_minus_tool_db=%.3f "
                "worst_brevant_minus_tool_db=%.3f\n",
                qlonglong(files.size()), sumOurs / n, sumTool / n, sumShrink4 / n, (sumOurs - sumTool) / n, -worst);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString mode = argc >= 2 ? QString::fromUtf8(argv[1]) : QString();
    QStringList keys;
    if (mode == QLatin1String("decode"))
        keys = {QStringLiteral("dir"), QStringLiteral("photos"), QStringLiteral("shrink"), QStringLiteral("threads")};
    else if (mode == QLatin1String("psnr"))
        keys = {QStringLiteral("dir"), QStringLiteral("photos"), QStringLiteral("tool")};
    else if (mode == QLatin1String("stages"))
        keys = {QStringLiteral("dir"), QStringLiteral("photos"), QStringLiteral("rounds")};
    if (keys.isEmpty()) {
        std::fprintf(stderr, "usage: picture_floor_bench decode|psnr|stages key=value...\n");
        return 2;
    }
    const Args args(argc - 1, argv + 1, keys);
    if (!initImaging()) {
        std::fprintf(stderr, "libvips did not start\n");
        return 1;
    }
    if (mode == QLatin1String("decode")) return runDecode(args);
    if (mode == QLatin1String("psnr")) return runPsnr(args);
    return runStages(args);
}
