#pragma once
// The database options page: where pictures and animations are, their quality, logo and
// home page, and how the catalogue is written. It keeps the options; the run reads them.
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace brevant {

struct Configuration;
class PathField;
class PlatformUi;
class RunCheckPanel;

class OptionsPage : public QWidget {
    Q_OBJECT
public:
    /// Runs an event handler's work with the window's error handling.
    using Guard = std::function<void(const std::function<void()>&)>;

    OptionsPage(PlatformUi& ui, Guard guarded, QWidget* parent);

    /// The options of the configuration into the controls, and back (with the "No
    /// Image Placeholder" box, which no key keeps).
    void applyConfiguration(const Configuration& c);
    void readConfiguration(Configuration& c) const;

    /// While a run goes on the options cannot be changed.
    void setRunning(bool running);
    /// The user chose not to overwrite the catalogue: the run updates it instead.
    void tickUpdateExisting();
    QString imagePath() const;
    /// The check of what the run will do, computed while the page is shown.
    RunCheckPanel* runCheck() const { return m_runCheck; }

private:
    void onImageQualityChanged();

    PlatformUi& m_ui;
    Guard m_guarded;
    QGroupBox* m_optionsGroup = nullptr;
    PathField* m_imagePath = nullptr;
    PathField* m_animationPath = nullptr;
    QComboBox* m_imageQuality = nullptr;
    QSpinBox* m_maxPixelArea = nullptr;
    QComboBox* m_deviceDpi = nullptr;
    PathField* m_logoFile = nullptr;
    QLineEdit* m_homePage = nullptr;
    QLabel* m_splashHorizontalLabel = nullptr;
    QLabel* m_splashVerticalLabel = nullptr;
    PathField* m_splashHorizontal = nullptr;
    PathField* m_splashVertical = nullptr;
    QRadioButton* m_startNewDatabase = nullptr;
    QRadioButton* m_updateExistingDatabase = nullptr;
    QCheckBox* m_deletePreviousData = nullptr;
    QCheckBox* m_finalVacuum = nullptr;
    QCheckBox* m_noImagePlaceholder = nullptr;
    RunCheckPanel* m_runCheck = nullptr;
};

} // namespace brevant
