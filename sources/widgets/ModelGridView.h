#pragma once
#include "sources/ModelTable.h"

#include <QElapsedTimer>
#include <QTableView>

class QMenu;

namespace brevant {

class ModelGridModel;

/// The model grid of the selection page (cxGridModel): the loaded models with the
/// captions and column order of the model table, "File Path Video" and "Animation"
/// hidden at start, even and odd rows in two colours, incremental search by typing in
/// the current column, and a column chooser in the header's context menu. Only
/// "Itemsort", "File Path Video" and "Animation" can be edited, and only while the
/// table accepts changes.
class ModelGridView : public QTableView {
    Q_OBJECT
public:
    explicit ModelGridView(QWidget* parent = nullptr);

    /// Points the grid at a table (nullptr: empty grid). The table must outlive the grid
    /// or be replaced first.
    void setTable(ModelTable* table);

    /// The model of the current row; nullptr when there is none.
    const ModelRow* currentModel() const;
    int currentRow() const;
    /// Moves the current row (fetching it when the view has not reached it yet).
    void setCurrentRow(int row);

    /// Shows or hides the column of a field; a field without a column is ignored.
    void setFieldColumnVisible(Field field, bool visible);
    bool isFieldColumnVisible(Field field) const;

    /// The column chooser: one checkable entry per column, ticked when visible.
    /// The header's context menu shows it; the caller owns the menu.
    QMenu* createColumnChooser(QWidget* parent);

    /// The text typed so far for the incremental search.
    QString searchText() const { return m_search; }

    void keyboardSearch(const QString& search) override;

signals:
    /// The current row changed (also to no row: -1). The model preview follows it.
    void currentModelChanged(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    ModelGridModel* m_model;
    QString m_search;
    QElapsedTimer m_lastKey;
    bool m_searching = false;
    int m_lastRow = -1;
};

} // namespace brevant
