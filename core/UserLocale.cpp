/*
 * Finds the locale name used for numbers. LocaleSources::of fixes the environment and the ordered
 * file list. findUserLocale checks the three variables in the environment first, then each file in
 * list order, parsing it with readSettings. Because readSettings turns a file into a hash, the
 * order of lines within a file does not matter; kVariables alone decides which variable wins.
 */
#include "UserLocale.h"

#include "AppPaths.h"

#include <QFile>
#include <QHash>

namespace brevant {

namespace {

// Later categories give way to earlier ones, as the C library ranks them.
const char* const kVariables[] = {"LC_ALL", "LC_NUMERIC", "LANG"};

// A missing or unreadable file gives an empty hash, so findUserLocale just moves on to the next
// file.
QHash<QString, QString> readSettings(const QString& path) {
    QHash<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return values;
    // A settings file is a few lines; anything larger is not one.
    const QByteArray bytes = file.read(64 * 1024);
    for (QString line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        // For example `export LANG="it_IT.UTF-8"` yields key LANG and value it_IT.UTF-8 once the
        // quotes go.
        if (line.startsWith(QLatin1String("export "))) line = line.mid(7).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq is -1 for a line without '=' and 0 for an empty key; both lines are skipped.
        if (eq <= 0) continue;
        QString value = line.mid(eq + 1).trimmed();
        // Quotes are removed only when both ends match and there are at least two characters, so a
        // lone `"` stays as the value.
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        // A key set twice keeps its later value, because insert replaces the earlier one.
        values.insert(line.left(eq).trimmed(), value);
    }
    return values;
}

} // namespace

LocaleSources LocaleSources::of(const QProcessEnvironment& environment) {
    LocaleSources sources;
    sources.environment = environment;
    const QString own = environment.value(QStringLiteral("BREVANT_LOCALE_FILES"));
    // A variable that is set but empty falls back to the default list; SkipEmptyParts turns "a::b"
    // into two files.
    if (!own.isEmpty()) {
        sources.files = own.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        return sources;
    }
    sources.files = {UserBaseFolders::fromEnvironment(environment).configHome + QStringLiteral("locale.conf"),
                     QStringLiteral("/etc/locale.conf"), QStringLiteral("/etc/default/locale")};
    return sources;
}

UserLocale findUserLocale(const LocaleSources& sources) {
    for (const char* variable : kVariables) {
        const QString value = sources.environment.value(QLatin1String(variable));
        // An empty value counts as unset, so an empty LC_ALL lets LC_NUMERIC decide.
        if (!value.isEmpty()) return {value, QLatin1String(variable)};
    }
    for (const QString& file : sources.files) {
        const QHash<QString, QString> settings = readSettings(file);
        for (const char* variable : kVariables) {
            const QString value = settings.value(QLatin1String(variable));
            if (!value.isEmpty()) return {value, QStringLiteral("%1 (%2)").arg(file, QLatin1String(variable))};
        }
    }
    return {};
}

} // namespace brevant
