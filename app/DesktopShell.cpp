/*
 * Builds the freedesktop D-Bus method calls for revealing a file in the file manager and for
 * posting a notification, and sends them through a SessionBusCall that blocks until a reply comes
 * or the timeout passes. FileManagerReveal and DesktopNotifier each hold such a call and a
 * fallback. show and notify try the bus first. They run the fallback when no call was given or the
 * call did not get a reply, and their result says which path was taken. The static message
 * builders are kept apart from sending, so a message can be built without a bus.
 */
#include "DesktopShell.h"

#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>

namespace brevant {

namespace {

// The desktop entry's name; the notification service finds the program's name and icon
// through it.
const char* const kDesktopEntry = "com.quarzel.Brevant";

} // namespace

SessionBusCall sessionBusCall(int timeoutMs) { return busCall(QDBusConnection::sessionBus(), timeoutMs); }

// The lambda keeps its own copy of the connection and the timeout. A disconnected bus returns
// false without sending anything. An error reply or a timeout comes back as a message whose type
// is not ReplyMessage, so it also counts as false.
SessionBusCall busCall(const QDBusConnection& bus, int timeoutMs) {
    return [bus, timeoutMs](const QDBusMessage& call) {
        if (!bus.isConnected()) return false;
        return bus.call(call, QDBus::Block, timeoutMs).type() == QDBusMessage::ReplyMessage;
    };
}

FileManagerReveal::FileManagerReveal(SessionBusCall call, std::function<void(const QUrl&)> openFolder)
    : m_call(std::move(call)), m_openFolder(std::move(openFolder)) {}

QDBusMessage FileManagerReveal::showItemsCall(const QString& filePath) {
    // The path is made absolute before it becomes a file URL, so a relative path resolves against
    // the current directory.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The items as URIs, and no start-up id.
    call << QStringList{QUrl::fromLocalFile(QFileInfo(filePath).absoluteFilePath()).toString(QUrl::FullyEncoded)}
         << QString();
    return call;
}

bool FileManagerReveal::show(const QString& filePath) const {
    // An empty m_call goes straight to the fallback. The folder opened is that of the absolute
    // path. The result is false whether or not a fallback was given.
    if (m_call && m_call(showItemsCall(filePath))) return true;
    if (m_openFolder) m_openFolder(QUrl::fromLocalFile(QFileInfo(filePath).absolutePath()));
    return false;
}

DesktopNotifier::DesktopNotifier(SessionBusCall call, std::function<void()> alert)
    : m_call(std::move(call)), m_alert(std::move(alert)) {}

QDBusMessage DesktopNotifier::notifyCall(const QString& summary, const QString& body) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The same entry string serves both as app_icon and as the desktop-entry hint.
    const QString entry = QString::fromLatin1(kDesktopEntry);
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), entry);
    // app_name, replaces_id (none), app_icon, summary, body, actions, hints, expire_timeout
    // (-1: the service's own).
    call << QStringLiteral("Brevant") << uint(0) << entry << summary << body << QStringList() << hints << int(-1);
    return call;
}

bool DesktopNotifier::notify(const QString& summary, const QString& body) const {
    // This works like show: the alert runs only when the bus did not take the notification, and
    // the result is false then.
    if (m_call && m_call(notifyCall(summary, body))) return true;
    if (m_alert) m_alert();
    return false;
}

} // namespace brevant
