#pragma once
#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;

namespace brevant {

/// The prompt "Update Request ...": asks whether a newer version is to be downloaded
/// and installed, with a "Check on Startup" box. exec() returns mrYes or mrNo (0 when
/// closed otherwise, which counts as No).
class TFLiveUpdateRequest : public QDialog {
    Q_OBJECT
public:
    enum ModalResult { mrYes = 6, mrNo = 7 };

    explicit TFLiveUpdateRequest(QWidget* parent = nullptr);

    /// The version file's text; kept for the caller, not displayed.
    QString UpdateVersion;
    /// The "Check on Startup" choice: set before SetCheckBoxAutoUpdate, read after exec().
    bool AutoUpdate = false;

    /// Makes the check box show AutoUpdate.
    void SetCheckBoxAutoUpdate();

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
