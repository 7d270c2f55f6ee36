#pragma once
#include "core/PlatformUi.h"

#include <QPointer>
#include <QWidget>

namespace brevant {

/// The desktop side of PlatformUi: Qt message boxes and file dialogs owned by a
/// window, the default browser, and the file manager and the notification service
/// reached over D-Bus.
class QtPlatformUi : public PlatformUi {
public:
    explicit QtPlatformUi(QWidget* owner = nullptr) : m_owner(owner) {}
    /// The window that owns the boxes and dialogs (the main window once it exists).
    void setParentWindow(QWidget* owner) { m_owner = owner; }

    void message(const QString& text) override;
    void information(const QString& text) override;
    void error(const QString& text) override;
    Answer questionYesNoCancel(const QString& text, const QString& explanation, Answer defaultAnswer) override;
    Answer questionYesNo(const QString& text) override;
    QString openFileName(const QString& startDir, const QString& filter) override;
    QString saveFileName(const QString& suggested, const QString& filter) override;
    QString folder(const QString& startDir) override;
    void openUrl(const QString& url) override;
    /// Asks the desktop's file manager (org.freedesktop.FileManager1.ShowItems) to
    /// show the file selected; when no file manager answers, opens its folder.
    void showInFileManager(const QString& filePath) override;
    /// org.freedesktop.Notifications.Notify; without the service, QApplication::alert on
    /// the window.
    void notify(const QString& summary, const QString& body) override;

private:
    QPointer<QWidget> m_owner;
};

} // namespace brevant
