#pragma once
#include <QString>
#include <QWidget>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace brevant {

/// A wizard of stacked pages with a title and a button row (Back, Next, Help, Finish,
/// and a Cancel shown only during a run). Every page change, Back included, asks the page-changing
/// handler first, which can refuse it. Pages are known by themselves, not by their
/// place: a page put in between leaves every rule about the others as it was.
class Wizard : public QWidget {
    Q_OBJECT
public:
    enum class Button { Back, Next, Help, Finish, Cancel };

    explicit Wizard(QWidget* parent = nullptr);

    void addPage(QWidget* page, const QString& title);
    /// Puts page in front of before.
    void insertPage(QWidget* before, QWidget* page, const QString& title);
    int currentIndex() const;
    QWidget* currentPage() const;
    int count() const;
    QWidget* page(int index) const;
    QString pageTitle(int index) const;
    /// The text above every page.
    void setWizardTitle(const QString& title);

    /// Decides page changes: returns false to refuse. Runs for every change.
    using ChangingHandler = std::function<bool(QWidget* from, QWidget* to)>;
    void setPageChangingHandler(ChangingHandler handler) { m_changing = std::move(handler); }
    /// Runs when a button is pressed. Back and Next then move to the page before or after,
    /// unless the handler returns true: it has moved the wizard itself, or keeps it where
    /// it is. A handler that moved the wizard is always the only move of that press.
    using ButtonHandler = std::function<bool(Button)>;
    void setButtonHandler(ButtonHandler handler) { m_button = std::move(handler); }

    /// Moves to a page through the page-changing handler; false when refused.
    bool goTo(QWidget* page);
    bool goTo(int index);

    QPushButton* button(Button b) const;

    /// During a run the wizard offers only its Cancel: Back, Next, Help and Finish are
    /// disabled until the run ends, and then are as the page has them. Showing Cancel is
    /// the run's (CancelDuringRun).
    void setRunning(bool running);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void press(Button b);
    void updateButtons();
    /// Puts the keyboard focus on the page's first field: its focus proxy when it has
    /// one, else the first control Tab reaches on it, else Next.
    void focusFirstField(QWidget* page);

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
    bool m_running = false;
};

} // namespace brevant
