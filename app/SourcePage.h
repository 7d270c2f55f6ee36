#pragma once
// The import-method page: the import type and the settings of each source, one sheet
// per kind of source as the sources' registry lists them, with the creation dates for
// the kinds that read them. Choosing a type tells the import session.
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QStackedWidget;

namespace brevant {

struct Configuration;
class Feedback;
class ImportSession;
class OptionalDateEdit;
class PlatformUi;
class SourceSheet;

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

    /// A creation date left empty takes its bound from the other one, or from today.
    void completeCreationDates();

    /// A models file handed over by the desktop (a file opened with the program): it goes
    /// into the models file field of the chosen kind when that reads one, else the kind
    /// for opened files is chosen. A path that is no file is refused with a message.
    /// True when the file was taken.
    bool openCsvFile(const QString& path);

private:
    void onImportTypeChanged();

    ImportSession& m_session;
    PlatformUi& m_ui;
    QComboBox* m_importType = nullptr;
    QLabel* m_creationDateFromLabel = nullptr;
    QLabel* m_creationDateToLabel = nullptr;
    OptionalDateEdit* m_creationDateFrom = nullptr;
    OptionalDateEdit* m_creationDateTo = nullptr;
    QStackedWidget* m_sourceSheets = nullptr;
    /// One per kind, at the kind's number.
    std::vector<SourceSheet*> m_sheets;
};

} // namespace brevant
