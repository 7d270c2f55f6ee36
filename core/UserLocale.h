#pragma once
// The locale the user reads numbers in. A desktop session sets it in the environment;
// a run from cron, or under `env -i`, has none there, and then the user's and the
// system's locale settings say it, as they say it to the session at the next login.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace brevant {

/// Where the locale is looked for.
struct LocaleSources {
    QProcessEnvironment environment;
    /// Files of KEY=value lines (locale.conf), the first that sets a locale wins.
    QStringList files;

    /// The environment given, then $XDG_CONFIG_HOME/locale.conf (~/.config/locale.conf),
    /// /etc/locale.conf and /etc/default/locale. BREVANT_LOCALE_FILES, a list of files
    /// separated by ":", replaces that list (a system that keeps its settings elsewhere).
    static LocaleSources of(const QProcessEnvironment& environment);
    /// Those of this process.
    static LocaleSources ofThisProcess() { return of(QProcessEnvironment::systemEnvironment()); }
};

/// A locale found, and where.
struct UserLocale {
    QString name;   ///< as written there, for example "it_IT.UTF-8"; empty when none was found
    QString origin; ///< "LANG", or "/etc/default/locale (LANG)"

    bool found() const { return !name.isEmpty(); }
};

/// The locale for numbers: LC_ALL, LC_NUMERIC or LANG of the environment, the first
/// that is set and not empty; else the first file that sets one of them (in that
/// order within the file). Comment lines and quotes around a value are allowed.
UserLocale findUserLocale(const LocaleSources& sources);

} // namespace brevant
