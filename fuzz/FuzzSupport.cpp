/*
 * Gives the fuzz targets one temporary folder and a way to stop with a message. scratchFolder
 * creates the folder on its first call as a function-local static, and writeScratchFile puts files
 * in it. fail prints to stderr and aborts, so the fuzzer keeps the input.
 */
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace brevant::fuzz {

QString scratchFolder() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/brevant-fuzz-XXXXXX"));
    if (!dir.isValid()) fail("scratch folder", dir.errorString());
    return dir.path();
}

QString writeScratchFile(const QString& name, const QByteArray& bytes) {
    const QString path = scratchFolder() + QLatin1Char('/') + name;
    QFile f(path);
    // A short write or a failed flush also stops the run, so no target reads a partly written
    // file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        fail("scratch file written", path + QStringLiteral(": ") + f.errorString());
    return path;
}

void fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "fuzz check failed: %s\n%s\n", what, detail.toLocal8Bit().constData());
    std::fflush(stderr);
    std::abort();
}

} // namespace brevant::fuzz
