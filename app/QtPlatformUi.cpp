/*
 * Implements the PlatformUi calls with Qt. Each box is a modal QMessageBox titled with the
 * application's display name, each file or folder choice a static QFileDialog call, and the file
 * manager and notifications go through helpers that get a session-bus call from sessionBusCall.
 * Every box and dialog is parented to m_owner, which may be null before the main window exists.
 */
#include "QtPlatformUi.h"

#include "app/DesktopShell.h"
#include "app/DialogFilter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QUrl>

namespace brevant {

namespace {

QString boxTitle() {
    const QString name = QGuiApplication::applicationDisplayName();
    // An empty display name falls back to a fixed program title, so no box shows a blank title
    // bar.
    return name.isEmpty() ? QStringLiteral("Quarzel Data Import Utility") : name;
}

void showBox(QWidget* owner, QMessageBox::Icon icon, const QString& text) {
    // exec() blocks until the box is closed; Ok is the only button, so its result is not read.
    QMessageBox box(icon, boxTitle(), text, QMessageBox::Ok, owner);
    box.exec();
}

} // namespace

void QtPlatformUi::message(const QString& text) { showBox(m_owner, QMessageBox::NoIcon, text); }

void QtPlatformUi::information(const QString& text) { showBox(m_owner, QMessageBox::Information, text); }

void QtPlatformUi::error(const QString& text) { showBox(m_owner, QMessageBox::Critical, text); }

PlatformUi::Answer QtPlatformUi::questionYesNoCancel(const QString& text, const QString& explanation,
                                                     Answer defaultAnswer) {
    QMessageBox box(QMessageBox::Question, boxTitle(), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, m_owner);
    box.setInformativeText(explanation);
    // The caller's Answer chooses the default button; any value other than Yes or No lands on
    // Cancel.
    box.setDefaultButton(defaultAnswer == Answer::Yes  ? QMessageBox::Yes
                         : defaultAnswer == Answer::No ? QMessageBox::No
                                                       : QMessageBox::Cancel);
    // Escape gives Cancel, and the default branch below turns any other result into Cancel too.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

PlatformUi::Answer QtPlatformUi::questionYesNo(const QString& text) {
    QMessageBox box(QMessageBox::Question, boxTitle(), text, QMessageBox::Yes | QMessageBox::No, m_owner);
    // No is both the default and the escape button, so Enter or Escape never answers Yes.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

QString QtPlatformUi::openFileName(const QString& startDir, const QString& filter) {
    // The program's filter text goes through qtFileDialogFilter before Qt sees it; QFileDialog
    // returns an empty string when the user cancels.
    return QFileDialog::getOpenFileName(m_owner, QString(), startDir, qtFileDialogFilter(filter));
}

QString QtPlatformUi::saveFileName(const QString& suggested, const QString& filter) {
    return QFileDialog::getSaveFileName(m_owner, QString(), suggested, qtFileDialogFilter(filter));
}

QString QtPlatformUi::folder(const QString& startDir) {
    return QFileDialog::getExistingDirectory(m_owner, QString(), startDir);
}

void QtPlatformUi::openUrl(const QString& url) {
    QDesktopServices::openUrl(QUrl(url));
}

void QtPlatformUi::showInFileManager(const QString& filePath) {
    // The lambda is the fallback FileManagerReveal is given: it opens a folder address with the
    // desktop's default handler.
    FileManagerReveal(sessionBusCall(5000), [](const QUrl& folder) { QDesktopServices::openUrl(folder); }).show(filePath);
}

void QtPlatformUi::notify(const QString& summary, const QString& body) {
    // The window is copied into a QPointer, so the alert does nothing if the window is gone by the
    // time the fallback runs.
    QPointer<QWidget> owner = m_owner;
    DesktopNotifier(sessionBusCall(5000), [owner] {
        if (owner) QApplication::alert(owner);
    }).notify(summary, body);
}

} // namespace brevant
