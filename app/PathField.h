#pragma once
// A path field of the wizard's pages: the line edit, its browse button beside it, and
// drops from the file manager, all for one kind of path.
#include "core/PathPicker.h"

#include <QWidget>
#include <functional>

class QLineEdit;
class QToolButton;

namespace brevant {

class PlatformUi;

class PathField : public QWidget {
public:
    /// Runs an event handler's work with the window's error handling.
    using Guard = std::function<void(const std::function<void()>&)>;

    /// What the field is called and what its button opens.
    struct Names {
        const char* edit;          ///< the line edit's object name
        const char* button;        ///< the browse button's object name
        QString buttonTip;         ///< the browse button's tool tip
        PathKind kind = PathKind::File;
        /// The file dialog's filter ("Text (*.ext)|*.ext|..."), translated in the context
        /// "brevant::FileDialog" when the dialog opens; none for a folder.
        const char* filter = nullptr;
    };

    PathField(const Names& names, PlatformUi& ui, Guard guarded, QWidget* parent);

    QLineEdit* edit() const { return m_edit; }
    QToolButton* button() const { return m_button; }
    QString text() const;
    void setText(const QString& text);

private:
    QLineEdit* m_edit;
    QToolButton* m_button;
};

} // namespace brevant
