#pragma once
// The import-method page: the import type and the settings of each source (the
// photo-catalogue database with its creation dates, the TVL CSV export, a custom CSV
// file with its variants). Choosing a type tells the import session.
#include "sources/CsvModelLoader.h"

#include <QString>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace brevant {

struct Configuration;
class Feedback;
class ImportSession;
class OptionalDateEdit;
class PlatformUi;

class SourcePage : public QWidget {
    Q_OBJECT
public:
    /// Runs an event handler's work with the window's error handling.
    using Guard = std::function<void(const std::function<void()>&)>;

    SourcePage(ImportSession& session, Feedback& feedback, PlatformUi& ui, Guard guarded, QWidget* parent);

    /// The sources of the configuration into the controls, and back (with the creation
    /// dates, which no key keeps).
    void applyConfiguration(const Configuration& c);
    void readConfiguration(Configuration& c) const;
    /// The instruction text of the TVL sheet.
    void showTvlInstructions();

    /// A creation date left empty takes its bound from the other one, or from today.
    void completeCreationDates();

    /// A CSV file handed over by the desktop (a file opened with the program): it goes
    /// into the CSV field of the chosen import type when that is a CSV one, else the
    /// generic CSV type is chosen. A path that is no file is refused with a message.
    /// True when the file was taken.
    bool openCsvFile(const QString& path);

private:
    void onImportTypeChanged();
    void pickCsvFile(QLineEdit* edit);
    void validateCsvFile();

    ImportSession& m_session;
    Feedback& m_feedback;
    PlatformUi& m_ui;
    Guard m_guarded;
    QComboBox* m_importType = nullptr;
    QLabel* m_creationDateFromLabel = nullptr;
    QLabel* m_creationDateToLabel = nullptr;
    OptionalDateEdit* m_creationDateFrom = nullptr;
    OptionalDateEdit* m_creationDateTo = nullptr;
    QStackedWidget* m_sourceSheets = nullptr;
    QLineEdit* m_databasePath = nullptr;
    QLineEdit* m_databaseUserName = nullptr;
    QLineEdit* m_databasePassword = nullptr;
    QLineEdit* m_tvlCsvFile = nullptr;
    QLabel* m_tvlInstructions = nullptr;
    QLineEdit* m_csvFile = nullptr;
    QLineEdit* m_variantsFile = nullptr;
    QPushButton* m_validateButton = nullptr;
    // How the loader would read the CSV file (UTF8Encoding, TrimFields), so that Validate
    // lists the rows the loader would refuse as well.
    CsvLoadOptions m_loadOptions;
};

} // namespace brevant
