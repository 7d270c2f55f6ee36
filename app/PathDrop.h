#pragma once
// Dropping a file from the file manager on a path field fills the field, as the browse
// button would.
#include "core/PathPicker.h"

#include <QObject>
#include <QString>

class QLineEdit;
class QMimeData;

namespace brevant {

/// An event filter on a path field that takes one local file, or one local folder, from a
/// drop. Anything else that comes as addresses (a folder on a file field, a file on a
/// folder field, several items, a web address) is refused; a drop of plain text stays
/// the field's own business.
class PathDrop : public QObject {
    Q_OBJECT
public:
    using Kind = PathKind;

    /// Makes edit take drops of kind; the filter belongs to edit.
    static PathDrop* install(QLineEdit* edit, Kind kind);

    /// The local path a drop of data brings for a field of kind, or an empty text when the
    /// field must refuse it.
    static QString acceptedPath(const QMimeData* data, Kind kind);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PathDrop(QLineEdit* edit, Kind kind);

    QLineEdit* m_edit;
    Kind m_kind;
};

} // namespace brevant
