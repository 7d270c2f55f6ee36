/*
 * Turns a pipe-separated list of description and pattern pairs into Qt filter entries joined by
 * ";;". Each description loses its own parenthesised patterns and gets the expanded list instead.
 */
#include "DialogFilter.h"

#include <QStringList>

namespace brevant {

namespace {

QString qtPatterns(const QString& patterns) {
    QStringList out;
    for (QString p : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        p = p.trimmed();
        if (p.isEmpty()) continue;
        if (p == QLatin1String("*.*")) p = QStringLiteral("*");
        if (!out.contains(p)) out << p;
        const QString upper = p.toUpper();
        if (!out.contains(upper)) out << upper;
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

QString qtFileDialogFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // The parts are read in pairs. An odd count leaves the last description without patterns, and
    // it then gets "*". For example, "A (*.a)|*.a" gives "A (*.a *.A)".
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QString patterns = qtPatterns(i + 1 < parts.size() ? parts[i + 1] : QString());
        if (description.isEmpty() && patterns.isEmpty()) continue;
        // Qt reads the patterns from the description's last parentheses, so the
        // shown ones are replaced by the translated list.
        if (description.endsWith(QLatin1Char(')'))) {
            const qsizetype open = description.lastIndexOf(QLatin1Char('('));
            if (open >= 0) description = description.left(open).trimmed();
        }
        if (description.isEmpty()) description = patterns;
        entries << QStringLiteral("%1 (%2)").arg(description, patterns.isEmpty() ? QStringLiteral("*") : patterns);
    }
    return entries.join(QStringLiteral(";;"));
}

} // namespace brevant
