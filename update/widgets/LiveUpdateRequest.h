#pragma once
#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;

namespace brevant {

/// The prompt "Update Request ...": asks whether a newer version is to be downloaded
/// and installed, with a "Check on Startup" box. exec() returns int(ModalResult::Yes) or int(ModalResult::No) (ModalResult::None,
/// 0, when closed otherwise, which counts as No).
class UpdateRequestDialog : public QDialog {
    Q_OBJECT
public:
    /// The values are those the update check passes on (0 none, 6 Yes, 7 No).
    enum class ModalResult { None = 0, Yes = 6, No = 7 };

    explicit UpdateRequestDialog(QWidget* parent = nullptr);

    /// The version file's text; kept for the caller, not displayed.
    QString updateVersion;
    /// The "Check on Startup" choice: set before showAutoUpdate, read after exec().
    bool autoUpdate = false;

    /// Makes the check box show autoUpdate.
    void showAutoUpdate();

    void done(int result) override;

    QPushButton* buttonYes() const { return m_yes; }
    QPushButton* buttonNo() const { return m_no; }
    QCheckBox* checkBoxAutoUpdate() const { return m_autoUpdate; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* m_yes;
    QPushButton* m_no;
    QCheckBox* m_autoUpdate;
};

} // namespace brevant
