#pragma once
// Small builders the wizard pages share.
#include <QLabel>

namespace brevant {

inline QLabel* buddyLabel(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace brevant
