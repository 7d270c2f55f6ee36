#pragma once
// Small builders the wizard pages share.
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace brevant {

inline QToolButton* browseButton(QWidget* parent, const QString& name, const QString& tip) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("\u2026"));
    b->setToolTip(tip);
    return b;
}

/// A line edit with its browse button in one row.
inline QWidget* withButton(QWidget* parent, QLineEdit* edit, QToolButton* button) {
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    l->addWidget(edit, 1);
    l->addWidget(button);
    return w;
}

inline QLabel* buddyLabel(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace brevant
