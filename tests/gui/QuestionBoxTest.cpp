// The Yes/No/Cancel box as the desktop shows it: the question, the line under it that
// says what the answers do, the answer Enter gives, Esc for Cancel, and each button its
// answer.
#include "app/QtPlatformUi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace brevant;

namespace {

using Answer = PlatformUi::Answer;

// One parametrised case: the name names the test and prints it, defaultAnswer is passed to the
// question, press acts on the open box, and expected is the answer the call must return.
struct BoxCase {
    const char* name;
    Answer defaultAnswer;
    std::function<void(QMessageBox&)> press;
    Answer expected;
};

// gtest prints a failing parameter with this, as its name instead of raw bytes.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class QuestionBoxTest : public ::testing::TestWithParam<BoxCase> {};

// questionYesNoCancel blocks in the box's modal loop. The checks therefore run from a timer
// polling every 10 ms, which fires inside that loop.
TEST_P(QuestionBoxTest, ShowsTheExplanationAndGivesTheAnswerPressed) {
    const QString question = QStringLiteral("Overwrite existing database?");
    const QString explanation = QStringLiteral("Yes: a new catalogue replaces it.");
    QtPlatformUi ui;
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // seen makes sure only the first tick that finds the box inspects and presses it, so no
        // later tick acts on the same box again.
        if (!box || seen) return;
        seen = true;
        EXPECT_EQ(box->text(), question);
        EXPECT_EQ(box->informativeText(), explanation);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Maps the default answer to the standard button that Enter should press.
        const QMessageBox::StandardButton expectedDefault = GetParam().defaultAnswer == Answer::Yes ? QMessageBox::Yes
                                                            : GetParam().defaultAnswer == Answer::No
                                                                ? QMessageBox::No
                                                                : QMessageBox::Cancel;
        EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(expectedDefault));
        // Esc must map to Cancel whatever the default is.
        EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::Cancel));
        GetParam().press(*box);
    });
    poll.start(10);
    const Answer answer = ui.questionYesNoCancel(question, explanation, GetParam().defaultAnswer);
    poll.stop();
    // If no box was ever found, the question returned without one, and the answer below is not
    // meaningful.
    ASSERT_TRUE(seen) << "no box came up";
    EXPECT_EQ(answer, GetParam().expected);
}

void click(QMessageBox& box, QMessageBox::StandardButton which) { box.button(which)->click(); }

// Each instance is named after its case's name, so a failure names the key or button that was
// pressed.
INSTANTIATE_TEST_SUITE_P(
    Presses, QuestionBoxTest,
    ::testing::Values(
        BoxCase{"EscIsCancel", Answer::Cancel, [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Escape); }, Answer::Cancel},
        BoxCase{"EnterGivesTheDefaultCancel", Answer::Cancel, [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Return); },
                Answer::Cancel},
        BoxCase{"EnterGivesTheDefaultYes", Answer::Yes, [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Return); },
                Answer::Yes},
        BoxCase{"EscIsCancelAlsoWithYesAsDefault", Answer::Yes,
                [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Escape); }, Answer::Cancel},
        BoxCase{"YesButton", Answer::Cancel, [](QMessageBox& b) { click(b, QMessageBox::Yes); }, Answer::Yes},
        BoxCase{"NoButton", Answer::Cancel, [](QMessageBox& b) { click(b, QMessageBox::No); }, Answer::No},
        BoxCase{"CancelButton", Answer::Cancel, [](QMessageBox& b) { click(b, QMessageBox::Cancel); }, Answer::Cancel}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

} // namespace
