// The window's language: the INI's Language when it names one the program speaks,
// otherwise the desktop's, read from the environment by the gettext rules.
#include "core/Translations.h"

#include <gtest/gtest.h>

using namespace brevant;

namespace {

// One scenario: the test's name, the environment variables to set in order, the INI Language value
// and the language that must come out.
struct LanguageCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> environment;
    const char* configured;
    const char* chosen;
};

// Each LanguageCase becomes its own test, and the lambda at the end of the suite gives it the
// case's name, so names may hold only letters, digits and underscores.
class LanguageChoiceTest : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageChoiceTest, ChoosesTheWindowLanguage) {
    // A default-constructed QProcessEnvironment is empty, so the locale of the machine running the
    // test cannot change the outcome; only the case's pairs are seen.
    QProcessEnvironment env;
    for (const auto& [name, value] : GetParam().environment) env.insert(QLatin1String(name), QLatin1String(value));
    // The desktop list is worked out apart from the choice so that a failing case can print it.
    const QStringList desktop = Translations::desktopLanguages(env);
    EXPECT_EQ(Translations::choose(QLatin1String(GetParam().configured), desktop), QLatin1String(GetParam().chosen))
        << "desktop languages: " << desktop.join(QLatin1Char(',')).toStdString();
}

// The cases pin the gettext order. LANGUAGE is a list tried entry by entry, but only while some
// locale variable is set and it is not C. Otherwise LC_ALL wins over LC_MESSAGES, which wins over
// LANG. Only the part before the underscore counts, so it_CH.UTF-8@euro gives it. An unspoken
// entry such as de falls through to the next one and at last to en. A configured value is trimmed
// and caseless and wins when spoken, while fr is passed over.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageChoiceTest,
    ::testing::Values(
        LanguageCase{"NothingSetIsEnglish", {}, "", "en"},
        LanguageCase{"LangItalian", {{"LANG", "it_IT.UTF-8"}}, "", "it"},
        LanguageCase{"LangSwissItalianWithModifier", {{"LANG", "it_CH.UTF-8@euro"}}, "", "it"},
        LanguageCase{"LcAllBeforeLang", {{"LC_ALL", "C.UTF-8"}, {"LANG", "it_IT.UTF-8"}}, "", "en"},
        LanguageCase{"LcMessagesBeforeLang", {{"LC_MESSAGES", "it_IT.UTF-8"}, {"LANG", "en_GB.UTF-8"}}, "", "it"},
        LanguageCase{"LcAllBeforeLcMessages", {{"LC_ALL", "it_IT.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}}, "", "it"},
        LanguageCase{"LanguageListBeforeLocale", {{"LANGUAGE", "it:en"}, {"LANG", "en_US.UTF-8"}}, "", "it"},
        LanguageCase{"LanguageListSkipsWhatIsNotSpoken", {{"LANGUAGE", "de_DE:it"}, {"LANG", "de_DE.UTF-8"}}, "", "it"},
        LanguageCase{"UnspokenDesktopIsEnglish", {{"LANG", "de_DE.UTF-8"}}, "", "en"},
        // gettext ignores LANGUAGE while the messages are in the C locale.
        LanguageCase{"LanguageIgnoredUnderC", {{"LANGUAGE", "it"}, {"LC_ALL", "C.UTF-8"}}, "", "en"},
        LanguageCase{"LanguageIgnoredWithoutLocale", {{"LANGUAGE", "it"}}, "", "en"},
        LanguageCase{"IniOverridesDesktop", {{"LANG", "it_IT.UTF-8"}}, "en", "en"},
        LanguageCase{"IniItalianOnEnglishDesktop", {{"LC_ALL", "C.UTF-8"}}, "it", "it"},
        LanguageCase{"IniValueTrimmedAndCaseless", {{"LC_ALL", "C.UTF-8"}}, " IT ", "it"},
        LanguageCase{"IniUnknownFollowsDesktop", {{"LANG", "it_IT.UTF-8"}}, "fr", "it"}),
    [](const ::testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.name); });

} // namespace
