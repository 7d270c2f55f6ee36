#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace brevant {

/// Rows of a read query: columns by position, with their names as the database gives them.
struct QueryRows {
    QStringList columns;
    std::vector<std::vector<QVariant>> rows;
    /// Position of a column, compared without regard to case; -1 when absent.
    int column(const QString& name) const {
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
};

} // namespace brevant
