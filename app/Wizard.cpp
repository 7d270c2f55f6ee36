/*
 * Builds a page wizard from a header holding the wizard title and the current page's title, a
 * QStackedWidget of pages, and a row of buttons. m_titles runs parallel to the stack's indices, so
 * addPage and insertPage always change both. Each click goes through press, which asks the button
 * handler first and then, for Back or Next, calls goTo. goTo asks the page-changing handler before
 * switching pages. updateButtons recomputes the enabled states and the page title after each page
 * is added or reached, and whenever the running state changes.
 */
#include "Wizard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brevant {

Wizard::Wizard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("vewzWizards"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("wizardHeader"));
    header->setAutoFillBackground(true);
    QPalette pal = header->palette();
    // The header is filled with the Base colour of the wizard's palette, which sets it apart from
    // the window background below it.
    pal.setColor(QPalette::Window, palette().color(QPalette::Base));
    header->setPalette(pal);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(16, 10, 16, 10);
    m_title = new QLabel(header);
    m_title->setObjectName(QStringLiteral("wizardTitle"));
    QFont tf = m_title->font();
    tf.setPointSizeF(tf.pointSizeF() * 0.9);
    m_title->setFont(tf);
    m_title->setForegroundRole(QPalette::PlaceholderText);
    m_pageTitle = new QLabel(header);
    m_pageTitle->setObjectName(QStringLiteral("pageTitle"));
    QFont pf = m_pageTitle->font();
    pf.setPointSizeF(pf.pointSizeF() * 1.35);
    pf.setBold(true);
    m_pageTitle->setFont(pf);
    headerLayout->addWidget(m_title);
    headerLayout->addWidget(m_pageTitle);
    layout->addWidget(header);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    m_stack = new QStackedWidget(this);
    // Stretch factor 1 gives all spare height to the pages.
    layout->addWidget(m_stack, 1);

    auto* line2 = new QFrame(this);
    line2->setFrameShape(QFrame::HLine);
    line2->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line2);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 8, 12, 8);
    m_help = new QPushButton(tr("&Help"), this);
    m_back = new QPushButton(tr("< &Back"), this);
    m_next = new QPushButton(tr("&Next >"), this);
    m_finish = new QPushButton(tr("&Finish"), this);
    m_cancel = new QPushButton(tr("&Cancel"), this);
    m_help->setObjectName(QStringLiteral("btnHelp"));
    m_back->setObjectName(QStringLiteral("btnBack"));
    m_next->setObjectName(QStringLiteral("btnNext"));
    m_finish->setObjectName(QStringLiteral("btnFinish"));
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    // Cancel starts hidden, and setRunning never shows it.
    m_cancel->hide();
    // As the default button, Next is pressed by Enter.
    m_next->setDefault(true);
    buttons->addWidget(m_help);
    buttons->addStretch(1);
    // Cancel stands apart, before Back, where a press meant for Finish or Next cannot
    // reach it; the gap after it hides in the stretch while it is hidden.
    buttons->addWidget(m_cancel);
    buttons->addSpacing(24);
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addSpacing(12);
    buttons->addWidget(m_finish);
    layout->addLayout(buttons);

    connect(m_back, &QPushButton::clicked, this, [this] { press(Button::Back); });
    connect(m_next, &QPushButton::clicked, this, [this] { press(Button::Next); });
    connect(m_help, &QPushButton::clicked, this, [this] { press(Button::Help); });
    connect(m_finish, &QPushButton::clicked, this, [this] { press(Button::Finish); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { press(Button::Cancel); });
}

void Wizard::addPage(QWidget* page, const QString& title) {
    m_titles.push_back(title);
    m_stack->addWidget(page);
    updateButtons();
}

void Wizard::insertPage(QWidget* before, QWidget* page, const QString& title) {
    const int at = m_stack->indexOf(before);
    // If before is not in the wizard, the page is appended at the end.
    if (at < 0) return addPage(page, title);
    // The title goes in at the same index as the widget, which keeps m_titles aligned with the
    // stack's indices.
    m_titles.insert(m_titles.begin() + at, title);
    m_stack->insertWidget(at, page);
    updateButtons();
}

int Wizard::currentIndex() const { return m_stack->currentIndex(); }
QWidget* Wizard::currentPage() const { return m_stack->currentWidget(); }
int Wizard::count() const { return m_stack->count(); }
QWidget* Wizard::page(int index) const { return m_stack->widget(index); }
// at() throws std::out_of_range when index is outside the pages.
QString Wizard::pageTitle(int index) const { return m_titles.at(size_t(index)); }
void Wizard::setWizardTitle(const QString& title) { m_title->setText(title); }

QPushButton* Wizard::button(Button b) const {
    switch (b) {
    case Button::Back: return m_back;
    case Button::Next: return m_next;
    case Button::Help: return m_help;
    case Button::Finish: return m_finish;
    case Button::Cancel: return m_cancel;
    }
    return nullptr;
}

bool Wizard::goTo(QWidget* page) {
    const int index = m_stack->indexOf(page);
    // A page outside the stack, including the null pointer page() returns for an out-of-range
    // index, or the current page itself gives false without asking the handler. So Back on the
    // first page and Next on the last page do nothing.
    if (index < 0 || index == currentIndex()) return false;
    // Without a handler, every change is allowed.
    if (m_changing && !m_changing(currentPage(), page)) return false;
    m_stack->setCurrentIndex(index);
    updateButtons();
    focusFirstField(page);
    return true;
}

bool Wizard::goTo(int index) { return goTo(page(index)); }

void Wizard::press(Button b) {
    // A handler that moved the wizard (a generation run ends on the deploy page) or
    // keeps it where it is has made this press's only move.
    QWidget* const before = currentPage();
    if (m_button && m_button(b)) return;
    if (currentPage() != before) return;
    if (b == Button::Back) goTo(currentIndex() - 1);
    else if (b == Button::Next) goTo(currentIndex() + 1);
}

void Wizard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window opening: its first page gets the focus as every page entered does.
    if (!event->spontaneous()) focusFirstField(currentPage());
}

void Wizard::focusFirstField(QWidget* page) {
    if (!page) return;
    QWidget* target = page->focusProxy();
    // Walks the focus chain from the page until a target is found or the chain returns to the
    // page. It accepts only descendants that take Tab focus, are enabled, are visible within the
    // page and have no proxy of their own.
    for (QWidget* w = page->nextInFocusChain(); !target && w && w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(page) &&
            !w->focusProxy())
            target = w;
    }
    (target ? target : m_next)->setFocus(Qt::TabFocusReason);
}

void Wizard::setRunning(bool running) {
    m_running = running;
    updateButtons();
}

void Wizard::updateButtons() {
    const int i = currentIndex();
    m_back->setEnabled(!m_running && i > 0);
    // Next is enabled only while a page follows the current one; i >= 0 covers an empty stack,
    // where the index is -1.
    m_next->setEnabled(!m_running && i >= 0 && i < count() - 1);
    m_help->setEnabled(!m_running);
    m_finish->setEnabled(!m_running);
    // The page title changes only for an index inside m_titles.
    if (i >= 0 && size_t(i) < m_titles.size()) m_pageTitle->setText(m_titles[size_t(i)]);
}

} // namespace brevant
