#pragma once
// The two freedesktop services the program asks for over the session bus: the file
// manager (to show the catalogue selected) and the notification service (to say that a
// long run has ended). Each has a way out when the desktop does not answer.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QUrl>
#include <functional>

namespace brevant {

/// Sends one method call on the session bus and waits for it; true only when the
/// service answered with a reply (no bus, no such service or an error reply: false).
using SessionBusCall = std::function<bool(const QDBusMessage& call)>;

/// The real session bus, waiting at most timeoutMs for the answer.
SessionBusCall sessionBusCall(int timeoutMs);
/// The same on another bus connection.
SessionBusCall busCall(const QDBusConnection& bus, int timeoutMs);

/// Shows a file in the desktop's file manager with the file selected
/// (org.freedesktop.FileManager1.ShowItems); when no file manager takes the call, opens
/// the file's folder instead.
class FileManagerReveal {
public:
    FileManagerReveal(SessionBusCall call, std::function<void(const QUrl& folder)> openFolder);

    /// True when the file manager took the call; false when the folder was opened.
    bool show(const QString& filePath) const;

    /// The ShowItems call for one file.
    static QDBusMessage showItemsCall(const QString& filePath);

private:
    SessionBusCall m_call;
    std::function<void(const QUrl&)> m_openFolder;
};

/// A desktop notification (org.freedesktop.Notifications.Notify) in the program's name,
/// tied to its desktop entry; without a notification service the window asks for
/// attention instead (alert).
class DesktopNotifier {
public:
    DesktopNotifier(SessionBusCall call, std::function<void()> alert);

    /// True when the notification service took the notification; false when alert ran.
    bool notify(const QString& summary, const QString& body) const;

    /// The Notify call.
    static QDBusMessage notifyCall(const QString& summary, const QString& body);

private:
    SessionBusCall m_call;
    std::function<void()> m_alert;
};

} // namespace brevant
