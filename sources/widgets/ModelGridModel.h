#pragma once
#include "sources/ModelTable.h"

#include <QAbstractTableModel>
#include <memory>

namespace brevant {

/// The item model behind the model grid: one row per model that passes the table's
/// filters, one column per grid column (gridColumns()). Rows are read from the table
/// when the view asks for them and handed out in chunks as the view scrolls; nothing
/// is copied. A change of the table resets the model. While the table's display
/// updates are suspended the rows stay as they are; once a change has happened inside
/// the update (a load emptying the table) they show blank until it ends.
class ModelGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModelGridModel(QObject* parent = nullptr);
    ~ModelGridModel() override;

    /// Shows a table (nullptr: nothing, as before the first load). The table must
    /// outlive the model or be replaced first.
    void setTable(ModelTable* table);

    /// Rows handed to the view at a time.
    static constexpr int kFetchChunk = 256;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    /// Models that pass the filters, fetched or not.
    int totalRows() const;
    /// Makes rows up to and including row available to the view.
    void fetchUpTo(int row);

    Field fieldAt(int column) const { return gridColumns()[size_t(column)]; }
    /// The column of a field; -1 when the grid has no column for it.
    static int columnOf(Field field);
    /// The model shown in a row; nullptr when out of range.
    const ModelRow* modelAt(int row) const;
    /// Whether a field can be edited in the grid at all (while the table accepts changes).
    static bool isEditableField(Field field);

    /// Incremental search: the first row from start on (wrapping once round) whose value
    /// in column begins with prefix, compared without regard to letter case; -1 when none.
    int findPrefix(int column, const QString& prefix, int start) const;

    /// Background of even and odd rows (the two caption gradient colours of the desktop).
    static QColor evenRowColor();
    static QColor oddRowColor();

private:
    void tableChanged();
    void tableUpdating(bool suspended);
    bool rowsStale() const;
    void detach();
    QString displayText(const ModelRow& row, Field f) const;

    ModelTable* m_table = nullptr;
    std::weak_ptr<const void> m_tableLife;
    int m_changeListener = 0;
    int m_updateListener = 0;
    bool m_suspended = false;
    bool m_ownEdit = false;
    int m_total = 0;
    int m_fetched = 0;
};

} // namespace brevant
