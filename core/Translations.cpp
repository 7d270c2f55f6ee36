#include "Translations.h"

#include "AppPaths.h"
#include "Configuration.h"
#include "IniFile.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace brevant {

namespace {

/// "it_IT.UTF-8@euro" and "it-IT" give "it"; "C.UTF-8" gives "c".
QString languageCode(const QString& locale) {
    QString code = locale.trimmed();
    for (qsizetype i = 0; i < code.size(); ++i) {
        if (QStringView(u"_.@-").contains(code[i])) {
            code.truncate(i);
            break;
        }
    }
    return code.toLower();
}

bool isCLocale(const QString& locale) {
    const QString code = languageCode(locale);
    return code == QLatin1String("c") || code == QLatin1String("posix");
}

} // namespace

const QStringList& Translations::available() {
    static const QStringList languages{QStringLiteral("en"), QStringLiteral("it")};
    return languages;
}

QStringList Translations::desktopLanguages(const QProcessEnvironment& environment) {
    QString messagesLocale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        messagesLocale = environment.value(QString::fromLatin1(name));
        if (!messagesLocale.isEmpty()) break;
    }
    QStringList languages;
    // As with gettext, LANGUAGE is not looked at while the messages are in the C locale.
    if (!messagesLocale.isEmpty() && !isCLocale(messagesLocale)) {
        for (const QString& entry : environment.value(QStringLiteral("LANGUAGE")).split(QLatin1Char(':'), Qt::SkipEmptyParts))
            languages << languageCode(entry);
    }
    if (!messagesLocale.isEmpty()) languages << languageCode(messagesLocale);
    languages.removeDuplicates();
    languages.removeAll(QString());
    return languages;
}

QString Translations::choose(const QString& configured, const QStringList& desktopLanguages) {
    const QString wanted = configured.trimmed().toLower();
    if (available().contains(wanted)) return wanted;
    for (const QString& language : desktopLanguages) {
        if (available().contains(language)) return language;
    }
    return available().first();
}

QString Translations::translationsFolder(const AppPaths& paths) {
    return paths.packageDataFolder() + QStringLiteral("translations/");
}

Translations::Translations(const AppPaths& paths, const QProcessEnvironment& environment) {
    // A configuration file that cannot be read is reported by the window later; here
    // it only means the desktop decides.
    IniFile ini;
    Configuration config;
    if (ini.load(paths.iniPath(), nullptr)) config.load(ini);
    m_language = choose(config.language, desktopLanguages(environment));
    // Qt's own texts are English already; ours need English's file for their plural forms.
    if (m_language != available().first())
        install(QStringLiteral("qtbase_") + m_language, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    install(QStringLiteral("brevant_") + m_language, translationsFolder(paths));
}

Translations::~Translations() {
    for (const auto& translator : m_translators) QCoreApplication::removeTranslator(translator.get());
}

void Translations::install(const QString& name, const QString& folder) {
    // A missing file leaves those texts in English rather than stopping the program.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(name, folder)) return;
    QCoreApplication::installTranslator(translator.get());
    m_translators.push_back(std::move(translator));
}

} // namespace brevant
