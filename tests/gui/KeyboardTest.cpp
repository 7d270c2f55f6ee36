// Keyboard access: no two controls that can be seen together claim the same Alt key
// (the wizard's own buttons included), so every mnemonic reaches its control.
#include "app/MainWindow.h"
#include "app/Wizard.h"
#include "support/Fakes.h"

#include <QAbstractButton>
#include <QComboBox>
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

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        paths = AppPaths::forExecutable(dir.filePath(QStringLiteral("brevant")));
    }
    QTemporaryDir dir;
    AppPaths paths;
    test::ScriptedPlatformUi ui;
};

TEST_F(KeyboardTest, VisibleMnemonicsAreUniqueOnEveryPageAndSheet) {
    MainWindow w(ui, paths);
    w.show();
    auto* type = w.findChild<QComboBox*>(QStringLiteral("cxComboBoxImportType"));
    for (int page = 0; page < w.wizard()->count(); ++page) {
        for (int sheet = 0; sheet < 3; ++sheet) {
            type->setCurrentIndex(sheet);
            // Show the page without running the page-change rules (no load wanted here).
            w.wizard()->setPageChangingHandler([](int, int) { return true; });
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

} // namespace
