#include "PathDrop.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

namespace brevant {

PathDrop::PathDrop(QLineEdit* edit, Kind kind) : QObject(edit), m_edit(edit), m_kind(kind) {}

PathDrop* PathDrop::install(QLineEdit* edit, Kind kind) {
    auto* filter = new PathDrop(edit, kind);
    edit->setAcceptDrops(true);
    edit->installEventFilter(filter);
    return filter;
}

QString PathDrop::acceptedPath(const QMimeData* data, Kind kind) {
    if (!data || !data->hasUrls()) return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile()) return {};
    const QFileInfo info(urls.first().toLocalFile());
    if (kind == Kind::File) return info.isFile() ? info.absoluteFilePath() : QString();
    if (!info.isDir()) return {};
    // With a closing separator, as the folder dialog fills the field.
    QString folder = info.absoluteFilePath();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

bool PathDrop::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_edit) return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    auto* drop = static_cast<QDropEvent*>(event);
    // Plain text is typed in, as the line edit always does.
    if (!drop->mimeData() || !drop->mimeData()->hasUrls()) return false;
    const QString path = acceptedPath(drop->mimeData(), m_kind);
    // The field only takes the file's name: the drop must never count as a move, which
    // would let the file manager delete the file it dragged.
    const Qt::DropActions offered = drop->possibleActions();
    const Qt::DropAction action = offered.testFlag(Qt::CopyAction)   ? Qt::CopyAction
                                  : offered.testFlag(Qt::LinkAction) ? Qt::LinkAction
                                                                     : Qt::IgnoreAction;
    if (path.isEmpty() || action == Qt::IgnoreAction || !m_edit->isEnabled() || m_edit->isReadOnly()) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(action);
    drop->accept();
    if (type == QEvent::Drop) {
        m_edit->setText(path);
        m_edit->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

} // namespace brevant
