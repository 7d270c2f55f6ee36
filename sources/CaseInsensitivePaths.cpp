#include "CaseInsensitivePaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace brevant {

QString joinPath(const QString& folder, const QString& relative) {
    QString out = folder;
    if (!out.endsWith(QLatin1Char('/'))) out += QLatin1Char('/');
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return out + rel;
}

CaseInsensitivePaths::CaseInsensitivePaths(std::function<void(const QString&)> observer)
    : m_observer(std::move(observer)) {}

const CaseInsensitivePaths::Listing& CaseInsensitivePaths::listing(const QString& folder) {
    auto it = m_listings.constFind(folder);
    if (it != m_listings.constEnd()) return *it;
    Listing listed;
    // A folder that is missing or unreadable lists nothing, and is remembered so too.
    const QDir dir(folder);
    listed.complete = dir.exists() && dir.isReadable();
    // Unsorted, and without a look at each entry: a folder of 100,000 pictures is listed
    // in a fifth of a second instead of more than one.
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QString name = entries.nextFileInfo().fileName();
        listed.names[name.toCaseFolded()].append(name);
    }
    if (m_observer) m_observer(folder);
    return *m_listings.insert(folder, std::move(listed));
}

PathMatch CaseInsensitivePaths::find(const QString& folder, const QString& relative) {
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList components = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString root = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');

    // A run looks up a file for every model, and many models of a catalogue have no
    // picture of their own: once the folder is listed, a name it does not hold in any
    // letter case needs no call to the file system at all.
    if (!components.isEmpty() && components.front() != QLatin1String(".") && components.front() != QLatin1String("..")) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_listings.constFind(root);
        if (it != m_listings.constEnd() && it->complete && !it->names.contains(components.front().toCaseFolded()))
            return {};
    }

    const QString exact = joinPath(folder, relative);
    if (QFileInfo(exact).isFile()) return {exact, {}};
    if (components.isEmpty()) return {};

    std::lock_guard<std::mutex> lock(m_mutex);
    // Every folder reached so far: two folders may differ in letter case only.
    QStringList prefixes{root};
    QStringList files;
    for (qsizetype i = 0; i < components.size() && !prefixes.isEmpty(); ++i) {
        const QString& component = components[i];
        const bool last = i == components.size() - 1;
        QStringList next;
        for (const QString& prefix : std::as_const(prefixes)) {
            if (component == QLatin1String(".") || component == QLatin1String("..")) {
                if (last) {
                    continue; // names a folder, not a file
                }
                next << prefix + component + QLatin1Char('/');
                continue;
            }
            for (const QString& name : listing(prefix).names.value(component.toCaseFolded())) {
                const QFileInfo info(prefix + name);
                if (last) {
                    if (info.isFile()) files << prefix + name;
                } else if (info.isDir()) {
                    next << prefix + name + QLatin1Char('/');
                }
            }
        }
        prefixes = next;
    }
    if (files.size() == 1) return {files.front(), {}};
    files.sort();
    files.removeDuplicates();
    if (files.size() == 1) return {files.front(), {}};
    PathMatch match{QString(), files};
    if (files.isEmpty() && components.front() != QLatin1String(".") && components.front() != QLatin1String("..")) {
        const Listing& top = listing(root);
        match.vanished = !top.complete || top.names.contains(components.front().toCaseFolded());
    }
    return match;
}

} // namespace brevant
