/*
 * Builds a pretend installation inside a test's folder from the build's distribution folder,
 * checking each copy with a non-fatal expectation so a failed copy is reported but the test goes
 * on.
 */
#include "ProgramFolder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace brevant::test {

AppPaths installProgramFiles(const QString& folder) {
    for (const char* f : {"Quarzel-Empty.sqlite", "no-image.jpg"}) {
        EXPECT_TRUE(QFile::copy(QStringLiteral(BREVANT_DIST_DIR "/") + QLatin1String(f),
                                folder + QLatin1Char('/') + QLatin1String(f)))
            << f;
    }
    return AppPaths::forExecutable(folder + QStringLiteral("/brevant"));
}

QString installExecutable(const QString& folder) {
    const QString exe = folder + QStringLiteral("/brevant");
    EXPECT_TRUE(QFile::copy(QStringLiteral(BREVANT_DIST_DIR "/brevant"), exe));
    // Only owner read, write and execute are set, so the copy can be started.
    QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return exe;
}

} // namespace brevant::test
