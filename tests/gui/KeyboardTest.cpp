// Keyboard access, in each language the window speaks: no two controls that can be seen
// together claim the same Alt key (the wizard's own buttons included), so every mnemonic
// reaches its control; and the whole wizard, from the welcome page to a deploy tile, can
// be walked with the keyboard alone.
#include "app/MainWindow.h"
#include "app/Wizard.h"
#include "core/Translations.h"
#include "support/Fakes.h"
#include "support/ProgramFolder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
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
            for (QGroupBox* g : w.findChildren<QGroupBox*>()) claim(g->title(), g);
        }
    }
}

/// The walk: what a keyboard user does, key by key, and where the focus must be.
class KeyboardWalkTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        paths = test::installProgramFiles(dir.path());
        if (HasFailure()) return;
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("translations")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(BREVANT_DIST_DIR "/translations/brevant_it.qm"),
                                Translations::translationsFolder(paths) + QStringLiteral("brevant_it.qm")));
        csv = dir.filePath(QStringLiteral("models.csv"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(BREVANT_TEST_DATA_DIR "/csv/models.csv"), csv));
        QFile ini(paths.iniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Import]\r\nLanguage=" + QByteArray(GetParam()) + "\r\n");
    }

    static QWidget* focus() { return QApplication::focusWidget(); }
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = focus();
        ASSERT_NE(target, nullptr) << "no control has the focus";
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    /// The Alt key of a caption, as the user reads it on the screen.
    static void alt(const QString& caption) {
        const QChar m = mnemonicOf(caption);
        ASSERT_FALSE(m.isNull()) << "no Alt key in \"" << caption.toStdString() << '"';
        press(m.unicode(), Qt::AltModifier);
    }
    /// The Alt key of the label of a field.
    static void altTo(MainWindow& w, QWidget* field) {
        for (QLabel* l : w.findChildren<QLabel*>())
            if (l->buddy() == field) return alt(l->text());
        ADD_FAILURE() << field->objectName().toStdString() << " has no label";
    }
    /// A button's Alt key clicks it a moment later.
    static bool waitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 200 && !done(); ++i) QTest::qWait(10);
        return done();
    }

    QTemporaryDir dir;
    AppPaths paths;
    QString csv;
    test::ScriptedPlatformUi ui;
};

TEST_P(KeyboardWalkTest, EveryPageWithTheKeyboardAlone) {
    const Translations language(paths, QProcessEnvironment());
    MainWindow w(ui, paths);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    Wizard& wizard = *w.wizard();
    const QString next = wizard.button(Wizard::Button::Next)->text();

    // Welcome: no field, so Enter goes on.
    EXPECT_EQ(focus(), wizard.button(Wizard::Button::Next));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return wizard.currentIndex() == 1; }));

    // Source: the import type first, then the file by its label's Alt key.
    auto* type = w.findChild<QComboBox*>(QStringLiteral("cxComboBoxImportType"));
    EXPECT_EQ(focus(), type);
    press(Qt::Key_End);
    EXPECT_EQ(type->currentIndex(), 2);
    auto* file = w.findChild<QLineEdit*>(QStringLiteral("edtCSVFile"));
    altTo(w, file);
    ASSERT_EQ(focus(), file);
    QTest::keyClicks(file, csv);
    alt(next);
    ASSERT_TRUE(waitFor([&] { return wizard.currentIndex() == 2; })) << ui.calls.join(QLatin1Char('\n')).toStdString();

    // Selection: the grid first; arrows move inside it, Tab leaves it; the tree has an
    // Alt key of its own.
    auto* grid = w.findChild<QAbstractItemView*>(QStringLiteral("cxGridModel"));
    EXPECT_EQ(focus(), grid);
    const int firstRow = grid->currentIndex().row();
    press(Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex().row(), firstRow + 1);
    press(Qt::Key_Tab);
    EXPECT_NE(focus(), grid);
    auto* tree = w.findChild<QAbstractItemView*>(QStringLiteral("cxTreeViewFamGruSot"));
    alt(w.findChild<QGroupBox*>(QStringLiteral("cxGroupBoxCategory"))->title());
    EXPECT_EQ(focus(), tree);
    alt(next);
    ASSERT_TRUE(waitFor([&] { return wizard.currentIndex() == 3; })) << ui.calls.join(QLatin1Char('\n')).toStdString();

    // Options: the picture folder first, the home page by its Alt key, Next runs.
    auto* images = w.findChild<QLineEdit*>(QStringLiteral("edtPathImmagini"));
    EXPECT_EQ(focus(), images) << (focus() ? focus()->metaObject()->className() : "none") << " " << (focus() ? focus()->objectName().toStdString() : std::string());
    QTest::keyClicks(images, dir.path() + QLatin1Char('/'));
    auto* home = w.findChild<QLineEdit*>(QStringLiteral("edtLogoLink"));
    altTo(w, home);
    ASSERT_EQ(focus(), home);
    QTest::keyClicks(home, QStringLiteral("https://www.example.com"));
    alt(next);
    ASSERT_TRUE(waitFor([&] { return wizard.currentIndex() == 4; })) << ui.calls.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFile::exists(paths.catalogueDatabasePath()));

    // Deploy: the first tile, opened with Space; Tab reaches the next one.
    QWidget* cloud = w.findChild<QWidget*>(QStringLiteral("Image1"));
    EXPECT_EQ(focus(), cloud);
    ui.calls.clear();
    press(Qt::Key_Space);
    ASSERT_EQ(ui.calls.size(), 1);
    EXPECT_TRUE(ui.calls[0].startsWith(QStringLiteral("openUrl: "))) << ui.calls[0].toStdString();
    press(Qt::Key_Tab);
    EXPECT_EQ(focus(), w.findChild<QWidget*>(QStringLiteral("Image3")));

    // And back, by the keyboard too.
    alt(wizard.button(Wizard::Button::Back)->text());
    EXPECT_TRUE(waitFor([&] { return wizard.currentIndex() == 3; }));
}

INSTANTIATE_TEST_SUITE_P(Languages, KeyboardWalkTest, ::testing::Values("en", "it"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

INSTANTIATE_TEST_SUITE_P(Languages, KeyboardTest, ::testing::Values("en", "it"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
