#include "ImportSettings.h"

#include "core/Configuration.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace brevant {

bool validateImportSettings(const Configuration& s, QString& message) {
    message.clear();
    const auto noFile = [](const QString& path) { return path.isEmpty() || !QFileInfo(path).isFile(); };
    switch (s.importType) {
    case 0:
        if (s.database.isEmpty())
            message = QCoreApplication::translate("brevant::ImportSettings", "Please specify a database: i.e. server_name:path_to_database");
        else if (s.databaseUserName.isEmpty())
            message = QCoreApplication::translate("brevant::ImportSettings", "Please specify an username (default 'SYSDBA')");
        else if (s.databasePassword.isEmpty())
            message = QCoreApplication::translate("brevant::ImportSettings", "Please specify a password (default 'quiltfern')");
        break;
    case 1:
        if (noFile(s.pathExportTVL3)) message = QCoreApplication::translate("brevant::ImportSettings", "Please specify a TVL CSV file path");
        break;
    case 2:
        if (noFile(s.pathExportCSV)) message = QCoreApplication::translate("brevant::ImportSettings", "Please specify a CSV file path");
        break;
    default:
        break;
    }
    return message.isEmpty();
}

void completeCreationDates(QDate& from, QDate& to, const QDate& today) {
    if (from.isValid() && !to.isValid()) to = today;
    else if (!from.isValid() && to.isValid()) from = QDate(1899, 12, 31);
}

} // namespace brevant
