#pragma once
#include <QString>

namespace brevant {

/// Everything that leaves the program's own window for the desktop: modal message
/// boxes, file and folder dialogs, the browser, the file manager and notifications. The real one
/// uses Qt; tests answer from a script and record every call.
class PlatformUi {
public:
    enum class Answer { Ok, Yes, No, Cancel };

    virtual ~PlatformUi() = default;

    /// A plain box with an OK button.
    virtual void message(const QString& text) = 0;
    /// An information box with an OK button.
    virtual void information(const QString& text) = 0;
    /// An error box with an OK button.
    virtual void error(const QString& text) = 0;
    /// A confirmation with Yes, No and Cancel. explanation, when not empty, stands under
    /// the question and says what each answer does; defaultAnswer is what Enter gives.
    /// Esc answers Cancel.
    virtual Answer questionYesNoCancel(const QString& text, const QString& explanation, Answer defaultAnswer) = 0;
    /// A confirmation with Yes and No, No by default: for a step that cannot be taken
    /// back. Yes or No; without a box of its own, a Cancel answer counts as No.
    virtual Answer questionYesNo(const QString& text) {
        return questionYesNoCancel(text, QString(), Answer::No) == Answer::Yes ? Answer::Yes : Answer::No;
    }

    /// File-open dialog. filter uses the "Text (*.ext)|*.ext|..." form; startDir may be
    /// empty for the dialog's own start. Returns the chosen full path or an empty text.
    virtual QString openFileName(const QString& startDir, const QString& filter) = 0;
    /// File-save dialog, opened on suggested (a full path: the folder it opens in and
    /// the name it proposes); filter as for openFileName. Returns the chosen full path
    /// or an empty text.
    virtual QString saveFileName(const QString& suggested, const QString& filter) = 0;
    /// Folder dialog; returns the chosen folder or an empty text.
    virtual QString folder(const QString& startDir) = 0;

    /// Opens an address in the default browser; the result is not looked at.
    virtual void openUrl(const QString& url) = 0;
    /// Shows the file manager on the file's folder with the file selected.
    virtual void showInFileManager(const QString& filePath) = 0;
    /// A desktop notification (for when the user is looking at another window); without
    /// a notification service the window asks for attention instead.
    virtual void notify(const QString& summary, const QString& body) = 0;
};

} // namespace brevant
