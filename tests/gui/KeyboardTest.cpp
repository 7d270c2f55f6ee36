// Keyboard access: no two controls that can be seen together claim the same Alt key
// (the wizard's own buttons included), so every mnemonic reaches its control, in each
// language the window speaks.
#include "app/MainWindow.h"
#include "app/Wizard.h"
#include "core/Translations.h"
#include "support/Fakes.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace brevant;

namespace {

QChar mnemonicOf(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) continue;
        if (text[i + 1] == QLatin1Char('&')) { ++i; continue; }
        return text[i + 1].toUpper();
    }
    return QChar();
}

class KeyboardTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        paths = AppPaths::forExecutable(dir.filePath(QStringLiteral("brevant")));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("translations")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(BREVANT_DIST_DIR "/translations/brevant_it.qm"),
                                Translations::translationsFolder(paths) + QStringLiteral("brevant_it.qm")));
        QFile ini(paths.iniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Import]\r\nLanguage=" + QByteArray(GetParam()) + "\r\n");
    }
    QTemporaryDir dir;
    AppPaths paths;
    test::ScriptedPlatformUi ui;
};

TEST_P(KeyboardTest, VisibleMnemonicsAreUniqueOnEveryPageAndSheet) {
    const Translations language(paths, QProcessEnvironment());
    ASSERT_EQ(language.language(), QLatin1String(GetParam()));
    MainWindow w(ui, paths);
    w.show();
    auto* type = w.findChild<QComboBox*>(QStringLiteral("cxComboBoxImportType"));
    for (int page = 0; page < w.wizard()->count(); ++page) {
        for (int sheet = 0; sheet < 3; ++sheet) {
            type->setCurrentIndex(sheet);
            // Show the page without running the page-change rules (no load wanted here).
            w.wizard()->setPageChangingHandler([](QWidget*, QWidget*) { return true; });
            w.wizard()->goTo(page);
            QMap<QChar, QString> owners;
            const auto claim = [&](const QString& text, QWidget* widget) {
                const QChar m = mnemonicOf(text);
                if (m.isNull() || !widget->isVisible()) return;
                EXPECT_FALSE(owners.contains(m)) << "page " << page + 1 << ", sheet " << sheet << ": Alt+"
                                                 << QString(m).toStdString() << " on both \""
                                                 << owners.value(m).toStdString() << "\" and \"" << text.toStdString() << '"';
                owners.insert(m, text);
            };
            for (QLabel* l : w.findChildren<QLabel*>()) claim(l->text(), l);
            for (QAbstractButton* b : w.findChildren<QAbstractButton*>()) claim(b->text(), b);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, KeyboardTest, ::testing::Values("en", "it"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
