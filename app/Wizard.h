#pragma once
#include <QString>
#include <QWidget>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace brevant {

/// A wizard of stacked pages with a title and a button row (Back, Next, Help, Finish,
/// and a hidden Cancel). Every page change, Back included, asks the page-changing
/// handler first, which can refuse it.
class Wizard : public QWidget {
    Q_OBJECT
public:
    enum class Button { Back, Next, Help, Finish, Cancel };

    explicit Wizard(QWidget* parent = nullptr);

    int addPage(QWidget* page, const QString& title);
    int currentIndex() const;
    int count() const;
    QWidget* page(int index) const;
    QString pageTitle(int index) const;
    /// The text above every page.
    void setWizardTitle(const QString& title);

    /// Decides page changes: returns false to refuse. Runs for every change.
    using ChangingHandler = std::function<bool(int from, int to)>;
    void setPageChangingHandler(ChangingHandler handler) { m_changing = std::move(handler); }
    /// Runs when a button is pressed, before its page move (Back and Next).
    using ButtonHandler = std::function<void(Button)>;
    void setButtonHandler(ButtonHandler handler) { m_button = std::move(handler); }

    /// Moves to a page through the page-changing handler; false when refused.
    bool goTo(int index);
    /// Called from the button handler: this press of Back or Next does not move the
    /// wizard (a cancelled run stays on its page, ready to run again).
    void holdPage() { m_holdPage = true; }

    QPushButton* button(Button b) const;

private:
    void press(Button b);
    void updateButtons();

    QLabel* m_title;
    QLabel* m_pageTitle;
    QStackedWidget* m_stack;
    std::vector<QString> m_titles;
    QPushButton* m_back;
    QPushButton* m_next;
    QPushButton* m_help;
    QPushButton* m_finish;
    QPushButton* m_cancel;
    ChangingHandler m_changing;
    ButtonHandler m_button;
    bool m_holdPage = false;
};

} // namespace brevant
