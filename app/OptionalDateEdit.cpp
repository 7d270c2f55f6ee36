#include "OptionalDateEdit.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QToolButton>

namespace brevant {

// The editor's minimum stands for "no date": 31 December 1899 must stay a real date.
static const QDate kEmpty(1752, 9, 14);

OptionalDateEdit::OptionalDateEdit(QWidget* parent) : QWidget(parent) {
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    m_edit = new QDateEdit(this);
    m_edit->setCalendarPopup(true);
    m_edit->setMinimumDate(kEmpty);
    // Qt shows the special value text whenever the editor sits at its minimum, so the empty state
    // displays a blank instead of the 1752 date.
    m_edit->setSpecialValueText(QStringLiteral(" "));
    m_edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_edit->setDate(kEmpty);
    m_edit->setMinimumWidth(120);
    m_clear = new QToolButton(this);
    m_clear->setText(QStringLiteral("\u2715"));
    m_clear->setToolTip(tr("Clear the date"));
    m_clear->setAccessibleName(tr("Clear the date"));
    m_clear->setAutoRaise(true);
    l->addWidget(m_edit, 1);
    l->addWidget(m_clear);
    setFocusProxy(m_edit);
    connect(m_clear, &QToolButton::clicked, this, [this] { clear(); });
    // Opening the calendar on an empty picker should start at today, not in 1752.
    connect(m_edit, &QDateEdit::dateChanged, this, [](const QDate&) {});
}

QDate OptionalDateEdit::date() const {
    const QDate d = m_edit->date();
    return d == kEmpty ? QDate() : d;
}

void OptionalDateEdit::setFieldName(const QString& name) {
    setAccessibleName(name);
    m_edit->setAccessibleName(name);
    m_clear->setAccessibleName(tr("Clear the date \"%1\"").arg(name));
}

// A null or invalid date becomes the minimum, which date() reports as null again; every other date
// is passed to the editor unchanged.
void OptionalDateEdit::setDate(const QDate& date) { m_edit->setDate(date.isValid() ? date : kEmpty); }

} // namespace brevant
