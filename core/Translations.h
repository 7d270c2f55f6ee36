#pragma once
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QTranslator;

namespace brevant {

struct AppPaths;

/// The language of the window. The desktop's choice counts unless the configuration
/// file names one with the key Language ("it" or "en"), which the program only ever
/// reads. Only texts the user reads are translated: the run log and the catalogue
/// stay in English.
class Translations {
public:
    /// The languages the window can speak, the first being the one of its own texts.
    static const QStringList& available();

    /// The desktop's languages, most wanted first, by the gettext rules: LANGUAGE (a
    /// list separated by colons) unless the messages locale is C or POSIX, then the
    /// first of LC_ALL, LC_MESSAGES and LANG that is set. Each as a bare language
    /// code ("it_IT.UTF-8@euro" gives "it").
    static QStringList desktopLanguages(const QProcessEnvironment& environment);
    /// configured when it is one of available(), else the first desktop language that
    /// is, else English.
    static QString choose(const QString& configured, const QStringList& desktopLanguages);

    /// Reads Language from the configuration file of paths, chooses with the
    /// desktop's languages from environment and installs on the application the
    /// program's translation (from translationsFolder(paths)) and Qt's own (standard
    /// buttons, file dialogs). For English, whose texts the program's are, only the
    /// program's plural forms ("1 model", "2 models"). The translators are removed
    /// again when this object goes.
    explicit Translations(const AppPaths& paths,
                          const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    /// The language chosen ("it" or "en").
    QString language() const { return m_language; }
    /// Where the program's .qm files are: "translations/" in the folder of the files
    /// delivered with the program.
    static QString translationsFolder(const AppPaths& paths);

private:
    void install(const QString& name, const QString& folder);

    QString m_language;
    std::vector<std::unique_ptr<QTranslator>> m_translators;
};

} // namespace brevant
