#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace brevant::test {

/// A file's contents as a hash, to show it stayed byte for byte the same.
inline QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

/// How many descriptors of this process point at the file: none once whatever read it
/// has let it go, so the user can copy or replace it.
inline int openDescriptorsOf(const QString& path) {
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    QDirIterator it(QStringLiteral("/proc/self/fd"), QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext())
        if (QFileInfo(it.next()).symLinkTarget() == target) ++count;
    return count;
}

} // namespace brevant::test
