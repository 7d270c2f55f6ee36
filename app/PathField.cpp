/*
 * Builds a path field from a line edit and a browse button laid out side by side. The edit takes
 * drops through a PathDrop filter of the field's kind. The button opens the picker of that kind
 * and writes its answer into the edit, with the work run inside the guard the caller passes, so
 * the window's error handling sees what the picker throws.
 */
#include "PathField.h"

#include "PathDrop.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace brevant {

PathField::PathField(const Names& names, PlatformUi& ui, Guard guarded, QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this)) {
    m_edit->setObjectName(QLatin1String(names.edit));
    m_button->setObjectName(QLatin1String(names.button));
    m_button->setText(QStringLiteral("\u2026"));
    m_button->setToolTip(names.buttonTip);
    // Screen readers say what the button does, not its dots.
    m_button->setAccessibleName(names.buttonTip);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    PathDrop::install(m_edit, names.kind);
    const PathKind kind = names.kind;
    const char* const filter = names.filter;
    // kind and filter are copied out of names, so the handler needs nothing of the Names object
    // after the constructor returns; the filter pointer itself must stay valid as long as the
    // field lives.
    connect(m_button, &QToolButton::clicked, this, [this, &ui, guarded = std::move(guarded), kind, filter] {
        guarded([&] {
            // The filter is translated at each click, not at construction, so it follows whatever
            // translator is installed then; a null filter gives an empty QString.
            const QString shownFilter = filter ? QCoreApplication::translate("brevant::FileDialog", filter) : QString();
            // The field's current text is handed to pickPath as the starting point, and whatever
            // pickPath returns replaces the text.
            m_edit->setText(pickPath(ui, kind, m_edit->text(), shownFilter));
        });
    });
}

QString PathField::text() const { return m_edit->text(); }

void PathField::setText(const QString& text) { m_edit->setText(text); }

} // namespace brevant
