// Screen readers: every control the pages show has a name a screen reader can say, in
// each language the window speaks, and a button is named for what it does, not by the
// symbol it shows.
#include "app/MainWindow.h"
#include "app/Wizard.h"
#include "core/Translations.h"
#include "support/Fakes.h"

#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brevant;

namespace {

/// What a screen reader announces as something to use.
bool isControl(QWidget* widget, QAccessibleInterface* a) {
    switch (a->role()) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::ProgressBar:
    case QAccessible::Tree:
    case QAccessible::Table:
    case QAccessible::List:
    case QAccessible::Slider:
    case QAccessible::Link:
        return true;
    default:
        // Anything the Tab key stops at is a control too, whatever it calls itself.
        return (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
    }
}

/// A name to say: at least one letter (not "…" or "✕").
bool sayable(const QString& name) {
    for (const QChar c : name)
        if (c.isLetter()) return true;
    return false;
}

class AccessibilityTest : public ::testing::TestWithParam<const char*> {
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

TEST_P(AccessibilityTest, EveryControlOfEveryPageHasAName) {
    const Translations language(paths, QProcessEnvironment());
    MainWindow w(ui, paths);
    w.show();
    auto* type = w.findChild<QComboBox*>(QStringLiteral("cxComboBoxImportType"));
    // The pages as they are shown, without the page-change rules (no load wanted here).
    w.wizard()->setPageChangingHandler([](QWidget*, QWidget*) { return true; });
    int controls = 0;
    for (int page = 0; page < w.wizard()->count(); ++page) {
        for (int sheet = 0; sheet < 3; ++sheet) {
            type->setCurrentIndex(sheet);
            w.wizard()->goTo(page);
            for (QWidget* widget : w.findChildren<QWidget*>()) {
                if (!widget->isVisible()) continue;
                QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
                ASSERT_NE(a, nullptr);
                if (!isControl(widget, a)) continue;
                ++controls;
                const QString name = a->text(QAccessible::Name);
                EXPECT_TRUE(sayable(name)) << "page " << page + 1 << ", import type " << sheet << ": "
                                           << widget->metaObject()->className() << ' '
                                           << widget->objectName().toStdString() << " is named \""
                                           << name.toStdString() << '"';
            }
        }
    }
    EXPECT_GT(controls, 40);
}

INSTANTIATE_TEST_SUITE_P(Languages, AccessibilityTest, ::testing::Values("en", "it"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
