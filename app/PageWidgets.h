#pragma once
// Small builders the wizard pages share.
#include <QLabel>

namespace brevant {

/// A caption as a screen reader says it: without the mnemonic's ampersand.
inline QString withoutMnemonic(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

/// A label for a field, whose Alt key puts the focus in the field. The field is named
/// after the label for screen readers too: Qt looks for a field's label only among its
/// siblings, and a field inside a path field or a date picker has none.
inline QLabel* buddyLabel(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    const QString name = withoutMnemonic(text);
    for (QWidget* w = buddy; w; w = w->focusProxy())
        if (w->accessibleName().isEmpty()) w->setAccessibleName(name);
    return l;
}

} // namespace brevant
