// The window in Italian: every text a page shows, and the messages and the dialog the
// pages raise, are Italian (texts that are names, the same in both languages, aside);
// the language follows the desktop unless the INI's Language names one.
#include "app/MainWindow.h"
#include "app/Wizard.h"
#include "core/Translations.h"
#include "support/Fakes.h"
#include "support/ProgramFolder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace brevant;

namespace {

// Where a text appears (page, import type, widget class and name) and the text itself; the two
// languages' runs are paired by position.
struct Shown {
    QString where;
    QString text;
};

/// True when every word of text is a name or a word the two languages share, so the
/// same text in both is no untranslated one.
bool onlyNames(QString text) {
    // Words that are names, or the same in both languages; any other word in a text found
    // identical in both counts as untranslated.
    static const QStringList names{
        QStringLiteral("Brevant"), QStringLiteral("Quarzel"), QStringLiteral("TVL"),   QStringLiteral("Tavolux"),
        QStringLiteral("CSV"),     QStringLiteral("DPI"),     QStringLiteral("iPad"),  QStringLiteral("Mini"),
        QStringLiteral("Air"),     QStringLiteral("Retina"),  QStringLiteral("SYSDBA"), QStringLiteral("quiltfern"),
        QStringLiteral("OK"),      QStringLiteral("No"),      QStringLiteral("Password"), QStringLiteral("Cloud"),
        QStringLiteral("iTunes"),  QStringLiteral("Android"), QStringLiteral("x")};
    // Web addresses (the pictures' tooltips) are the same in every language.
    if (text.startsWith(QLatin1String("https://")) || text.startsWith(QLatin1String("http://"))) return true;
    // The program's name is a name as a whole.
    text.remove(QStringLiteral("Quarzel Data Import Utility"));
    // Letters build a word and any other character ends it, so digits, ampersands and punctuation
    // are never checked; "&Next >" yields the single word "Next", which is not listed, so it
    // counts as English.
    QString word;
    // A trailing blank makes the last word end, so it is checked too.
    text += QLatin1Char(' ');
    for (const QChar c : text) {
        if (c.isLetter()) {
            word += c;
            continue;
        }
        // "iPad Mini" passes, since both words are listed; "Mini Card" fails on "Card".
        if (!word.isEmpty() && !names.contains(word)) return false;
        word.clear();
    }
    return true;
}

// Each test gets its own program folder with the Italian translation and a copy of the sample CSV.
class ItalianWindowTest : public ::testing::Test {
protected:
    // Runs before each test, so every test starts from a freshly installed program folder.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        paths = test::installProgramFiles(dir.path());
        // A fatal failure inside installProgramFiles only leaves that helper, so SetUp has to stop
        // here itself.
        if (HasFailure()) return;
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("translations")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(BREVANT_DIST_DIR "/translations/brevant_it.qm"),
                                Translations::translationsFolder(paths) + QStringLiteral("brevant_it.qm")));
        csv = dir.filePath(QStringLiteral("models.csv"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(BREVANT_TEST_DATA_DIR "/csv/models.csv"), csv));
    }

    // Replaces the whole INI with an [Import] section; each line passed in must carry its own
    // CRLF.
    void writeIni(const QByteArray& lines) {
        QFile f(paths.iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Import]\r\n" + lines);
    }
    // An environment holding only the one variable, so nothing from the test machine's locale
    // leaks in.
    static QProcessEnvironment desktop(const char* name, const char* value) {
        QProcessEnvironment env;
        env.insert(QLatin1String(name), QLatin1String(value));
        return env;
    }

    /// Every text the pages show, page by page and, on the source page, for each
    /// import type; then the entries of the category tree's menu.
    static QList<Shown> pageTexts(MainWindow& w) {
        // Filled in a fixed order (page, import type, widget, menu), so the English and Italian
        // runs can be compared entry by entry.
        QList<Shown> out;
        const auto add = [&](const QString& where, const QString& text) {
            // Blank texts are left out.
            if (!text.trimmed().isEmpty()) out.append({where, text});
        };
        // Shown so that isVisible tells which widgets the current page and import type really
        // display.
        w.show();
        auto* type = w.findChild<QComboBox*>(QStringLiteral("cxComboBoxImportType"));
        // Lets goTo move to any page without the page-change checks, which would refuse with empty
        // fields.
        w.wizard()->setPageChangingHandler([](QWidget*, QWidget*) { return true; });
        for (int page = 0; page < w.wizard()->count(); ++page) {
            // Every page is visited under each of the three import types, since the source page's
            // controls change with it.
            for (int sheet = 0; sheet < 3; ++sheet) {
                type->setCurrentIndex(sheet);
                w.wizard()->goTo(page);
                // Pages are numbered from 1 in the messages.
                const QString at = QStringLiteral("page %1, import type %2: ").arg(page + 1).arg(sheet);
                for (QWidget* widget : w.findChildren<QWidget*>()) {
                    // Hidden widgets are skipped, so texts of other pages and other import types
                    // are not counted twice.
                    if (!widget->isVisible()) continue;
                    const QString where = at + QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') +
                                          widget->objectName();
                    add(where + QStringLiteral(" tooltip"), widget->toolTip());
                    if (auto* l = qobject_cast<QLabel*>(widget)) add(where, l->text());
                    if (auto* b = qobject_cast<QAbstractButton*>(widget)) add(where, b->text());
                    if (auto* g = qobject_cast<QGroupBox*>(widget)) add(where, g->title());
                    if (auto* e = qobject_cast<QLineEdit*>(widget)) add(where + QStringLiteral(" placeholder"), e->placeholderText());
                    if (auto* c = qobject_cast<QComboBox*>(widget))
                        for (int i = 0; i < c->count(); ++i) add(where + QStringLiteral(" item"), c->itemText(i));
                    // Column headings of item views; a tree with a hidden header shows none, so it
                    // is skipped.
                    if (auto* v = qobject_cast<QAbstractItemView*>(widget); v && v->model()) {
                        auto* tree = qobject_cast<QTreeView*>(v);
                        if (tree && tree->isHeaderHidden()) continue;
                        for (int c = 0; c < v->model()->columnCount(); ++c)
                            add(where + QStringLiteral(" heading"), v->model()->headerData(c, Qt::Horizontal).toString());
                    }
                }
            }
        }
        // Menu entries are collected whether or not the menu is open.
        for (QMenu* menu : w.findChildren<QMenu*>())
            for (QAction* a : menu->actions()) add(QStringLiteral("menu ") + menu->objectName(), a->text());
        return out;
    }

    /// The messages of the source page's checks for each import type, and what the
    /// list of a CSV file's problems shows.
    QStringList messagesAndDialog(MainWindow& w) {
        // Three messages, one per import type, then the problem list's texts, in a fixed order.
        auto* type = w.findChild<QComboBox*>(QStringLiteral("cxComboBoxImportType"));
        for (int t = 0; t < 3; ++t) {
            type->setCurrentIndex(t);
            // Here the page-change checks do run: moving on from the source page with empty fields
            // is refused, and the refusal is reported through ui.
            w.wizard()->goTo(1);
            w.wizard()->goTo(2);
        }
        QStringList shown;
        // "error: text": the message box's text alone.
        for (const QString& call : ui.calls) shown << call.section(QStringLiteral(": "), 1);
        // A real file, so the validation below opens the list of its problems.
        w.findChild<QLineEdit*>(QStringLiteral("edtCSVFile"))->setText(csv);
        // The problem list is modal and the click below blocks inside its event loop, so this
        // timer, firing inside that loop, reads the dialog and then closes it.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            poll.stop();
            shown << dialog->windowTitle();
            for (QLabel* l : dialog->findChildren<QLabel*>()) shown << l->text();
            for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) shown << b->text();
            for (QAbstractItemView* v : dialog->findChildren<QAbstractItemView*>()) {
                for (int c = 0; c < v->model()->columnCount(); ++c) {
                    shown << v->model()->headerData(c, Qt::Horizontal).toString();
                    // The reasons; the other columns hold the file's own values.
                    if (c == 2)
                        for (int r = 0; r < v->model()->rowCount(); ++r) shown << v->model()->index(r, c).data().toString();
                }
            }
            // Rejecting ends the modal loop and lets the click return.
            dialog->reject();
        });
        // Checks every 10 ms.
        poll.start(10);
        w.findChild<QPushButton*>(QStringLiteral("cxValidation"))->click();
        // The timer stops itself only once it has found a dialog, so still running means none
        // opened.
        EXPECT_FALSE(poll.isActive()) << "the list of the file's problems did not open";
        poll.stop();
        return shown;
    }

    /// What the program says around a run, as the user meets it: a start without its
    /// run log, a catalogue the deploy page cannot show, the overwrite question with the
    /// line under it, and a catalogue that may not be written.
    QStringList runMessages();

    QTemporaryDir dir;
    AppPaths paths;
    QString csv;
    test::ScriptedPlatformUi ui;
};

// Five entries: two error texts, the overwrite question and its explanation, and the write error.
QStringList ItalianWindowTest::runMessages() {
    QStringList out;
    // Expects the latest UI call to be an error and keeps its text after the first ": ".
    const auto lastError = [&] {
        const QString call = ui.calls.isEmpty() ? QString() : ui.calls.last();
        EXPECT_TRUE(call.startsWith(QStringLiteral("error: "))) << call.toStdString();
        out << call.section(QStringLiteral(": "), 1);
    };
    // Without a catalogue the first run asks no overwrite question.
    QFile::remove(paths.catalogueDatabasePath());
    // A folder where the run log should be: the window does not start.
    {
        QFile::remove(paths.logPath());
        // A folder where the log file belongs, so the window cannot open its run log.
        EXPECT_TRUE(QDir().mkpath(paths.logPath()));
        MainWindow w(ui, paths);
        EXPECT_TRUE(w.startupEnded());
        lastError();
        // Removed so the next window can start.
        EXPECT_TRUE(QDir(paths.logPath()).removeRecursively());
    }
    MainWindow w(ui, paths);
    // Import type 2 with a file, a picture folder and a home page: enough for every check on the
    // way to the run.
    w.findChild<QComboBox*>(QStringLiteral("cxComboBoxImportType"))->setCurrentIndex(2);
    w.findChild<QLineEdit*>(QStringLiteral("edtCSVFile"))->setText(csv);
    w.findChild<QLineEdit*>(QStringLiteral("edtPathImmagini"))->setText(dir.path());
    w.findChild<QLineEdit*>(QStringLiteral("edtLogoLink"))->setText(QStringLiteral("https://www.example.com"));
    // Each goTo runs the page-change checks in turn.
    w.wizard()->goTo(1);
    w.wizard()->goTo(2);
    w.wizard()->goTo(3);
    QPushButton* next = w.wizard()->button(Wizard::Button::Next);
    // Next on the options page runs the generation and moves to page 4; the UI's calls are printed
    // if it does not.
    next->click();
    EXPECT_EQ(w.wizard()->currentIndex(), 4) << ui.calls.join(QLatin1Char('\n')).toStdString();
    // A catalogue that is no database.
    {
        QFile f(paths.catalogueDatabasePath());
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 4096 bytes of 'x' make a file that is no database.
        f.write(QByteArray(4096, 'x'));
    }
    w.findChild<QPushButton*>(QStringLiteral("btnViewCatalogue"))->click();
    lastError();
    // The question before a new catalogue replaces it (Yes), then one that may not be written.
    w.wizard()->goTo(3);
    ui.questions.clear();
    ui.answers = {PlatformUi::Answer::Yes};
    next->click();
    EXPECT_EQ(ui.questions.size(), 1u);
    // Two entries: the question and its explanation.
    for (const auto& q : ui.questions) out << q.text << q.explanation;
    w.wizard()->goTo(3);
    // Owner read only, so the next run cannot write the catalogue.
    QFile::setPermissions(paths.catalogueDatabasePath(), QFile::ReadOwner);
    ui.answers = {PlatformUi::Answer::Yes};
    next->click();
    lastError();
    // Write permission is restored before returning.
    QFile::setPermissions(paths.catalogueDatabasePath(), QFile::ReadOwner | QFile::WriteOwner);
    return out;
}

// The English run uses Language=en on an Italian desktop and the Italian run Language=it on a C
// locale, so the INI alone decides each language.
TEST_F(ItalianWindowTest, NoPageShowsATextLeftInEnglish) {
    QList<Shown> english;
    {
        writeIni("Language=en\r\n");
        // The window is built while this object is in scope; the ASSERT below confirms the INI won
        // over the desktop.
        const Translations none(paths, desktop("LC_ALL", "it_IT.UTF-8"));
        ASSERT_EQ(none.language(), QStringLiteral("en"));
        MainWindow w(ui, paths);
        english = pageTexts(w);
    }
    writeIni("Language=it\r\n");
    const Translations italian(paths, desktop("LC_ALL", "C.UTF-8"));
    ASSERT_EQ(italian.language(), QStringLiteral("it"));
    MainWindow w(ui, paths);
    const QList<Shown> shown = pageTexts(w);
    // Same number of texts and the same places, so a widget shown in only one language fails here
    // before the texts are compared.
    ASSERT_EQ(shown.size(), english.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        ASSERT_EQ(shown[i].where, english[i].where);
        // The same text in both languages fails unless it is made only of names.
        if (shown[i].text == english[i].text && !onlyNames(shown[i].text))
            ADD_FAILURE() << shown[i].where.toStdString() << ": \"" << shown[i].text.toStdString() << "\" is English";
    }
}

TEST_F(ItalianWindowTest, MessagesAndTheProblemListAreItalian) {
    QStringList english;
    {
        writeIni("Language=en\r\n");
        const Translations none(paths, desktop("LC_ALL", "it_IT.UTF-8"));
        MainWindow w(ui, paths);
        english = messagesAndDialog(w);
    }
    // messagesAndDialog reads every recorded call, so the English run's calls are cleared first.
    ui.calls.clear();
    writeIni("Language=it\r\n");
    const Translations italian(paths, desktop("LC_ALL", "C.UTF-8"));
    MainWindow w(ui, paths);
    const QStringList shown = messagesAndDialog(w);
    // Three checks refused, then the list with its rows.
    ASSERT_EQ(shown.size(), english.size()) << shown.join(QLatin1Char('\n')).toStdString();
    // Three refusals plus the dialog's title, labels, buttons, headings and reasons come to more
    // than ten.
    EXPECT_GT(shown.size(), 10);
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (shown[i] == english[i] && !onlyNames(shown[i]))
            ADD_FAILURE() << '"' << shown[i].toStdString() << "\" is English";
}

// runMessages only reads the latest call, so ui.calls needs no clearing between the two languages.
TEST_F(ItalianWindowTest, RunMessagesAreItalian) {
    QStringList english;
    {
        writeIni("Language=en\r\n");
        const Translations none(paths, desktop("LC_ALL", "it_IT.UTF-8"));
        english = runMessages();
    }
    // The English wording is checked first, so the comparison below pairs each Italian text with
    // the right message.
    ASSERT_EQ(english.size(), 5) << english.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(english[0].startsWith(QStringLiteral("Brevant cannot start: its run log"))) << english[0].toStdString();
    EXPECT_TRUE(english[1].contains(QStringLiteral("cannot be shown (the database says: "))) << english[1].toStdString();
    EXPECT_EQ(english[2], QStringLiteral("Overwrite existing database?"));
    EXPECT_TRUE(english[3].startsWith(QStringLiteral("Yes: "))) << english[3].toStdString();
    EXPECT_TRUE(english[4].contains(QStringLiteral("cannot be written (the system says: attempt to write a readonly "
                                                   "database)")))
        << english[4].toStdString();
    writeIni("Language=it\r\n");
    const Translations italian(paths, desktop("LC_ALL", "C.UTF-8"));
    const QStringList shown = runMessages();
    ASSERT_EQ(shown.size(), english.size()) << shown.join(QLatin1Char('\n')).toStdString();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i] == english[i] && !onlyNames(shown[i]))
            ADD_FAILURE() << '"' << shown[i].toStdString() << "\" is English";
    }
}

// A language case: the INI lines, one locale variable and its value, and the Next caption
// expected.
struct DesktopCase {
    const char* name;
    QByteArray ini;
    const char* variable;
    const char* value;
    const char* next; // the Next button's caption
};

// Uses the same fixture set-up as the Italian tests.
class WindowLanguageTest : public ItalianWindowTest, public ::testing::WithParamInterface<DesktopCase> {};

TEST_P(WindowLanguageTest, FollowsTheDesktopUnlessTheIniSays) {
    writeIni(GetParam().ini);
    const Translations chosen(paths, desktop(GetParam().variable, GetParam().value));
    MainWindow w(ui, paths);
    // The Next caption shows which language the window took.
    EXPECT_EQ(w.wizard()->button(Wizard::Button::Next)->text(), QString::fromUtf8(GetParam().next));
}

// With no Language key or an empty one the desktop decides, through LANG, LC_MESSAGES or LC_ALL; a
// key naming en or it wins over the desktop. Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowLanguageTest,
    ::testing::Values(DesktopCase{"NoKeyItalianDesktop", "ImportType=2\r\n", "LANG", "it_IT.UTF-8", "&Avanti >"},
                      DesktopCase{"EmptyKeyItalianDesktop", "Language=\r\n", "LC_MESSAGES", "it_IT.UTF-8", "&Avanti >"},
                      DesktopCase{"NoKeyEnglishDesktop", "ImportType=2\r\n", "LC_ALL", "C.UTF-8", "&Next >"},
                      DesktopCase{"EnglishKeyItalianDesktop", "Language=en\r\n", "LANG", "it_IT.UTF-8", "&Next >"},
                      DesktopCase{"ItalianKeyEnglishDesktop", "Language=it\r\n", "LANG", "en_US.UTF-8", "&Avanti >"}),
    [](const ::testing::TestParamInfo<DesktopCase>& info) { return std::string(info.param.name); });

} // namespace
