#include "ModelGridView.h"

#include "ModelGridModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>

namespace brevant {

ModelGridView::ModelGridView(QWidget* parent) : QTableView(parent), m_model(new ModelGridModel(this)) {
    setObjectName(QStringLiteral("cxGridModel"));
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing searches; editing starts with a double click or F2.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setWordWrap(false);
    // Tab leaves the grid for the next control, as everywhere else in the window; the
    // arrow keys move between its cells.
    setTabKeyNavigation(false);
    // Fixed row heights keep scrolling through 100,000 rows smooth: the view never
    // measures rows it does not show.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu* menu = createColumnChooser(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(horizontalHeader()->mapToGlobal(pos));
    });
    // After a reset (a load, a new filter) the first model becomes the current one, as
    // a data-bound grid puts its cursor on the first record.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_search.clear();
        if (m_model->rowCount() > 0) {
            setCurrentIndex(m_model->index(0, 0));
        } else if (m_lastRow != -1) {
            m_lastRow = -1;
            emit currentModelChanged(-1);
        }
    });
    // Every caption whole, in whatever language the window speaks (the header draws them
    // bold).
    QFont headerFont = horizontalHeader()->font();
    headerFont.setBold(true);
    const QFontMetrics captions(headerFont);
    for (int c = 0; c < m_model->columnCount(); ++c)
        setColumnWidth(c, std::max(columnWidth(c),
                                   captions.horizontalAdvance(m_model->headerData(c, Qt::Horizontal).toString()) + 16));
    // A 13-digit EAN is the longest barcode a shop prints; show it whole.
    const int barcode = ModelGridModel::columnOf(Field::CODICE_BARRE);
    setColumnWidth(barcode, std::max(columnWidth(barcode),
                                     fontMetrics().horizontalAdvance(QStringLiteral("0000000000000")) + 16));
    for (Field f : {Field::FILE_PATH_VIDEO, Field::ANIMAZIONE}) {
        const int c = ModelGridModel::columnOf(f);
        setColumnWidth(c, 255);
        setColumnHidden(c, true);
    }
}

void ModelGridView::setTable(ModelTable* table) {
    m_model->setTable(table);
    m_search.clear();
}

int ModelGridView::currentRow() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

const ModelRow* ModelGridView::currentModel() const { return m_model->modelAt(currentRow()); }

void ModelGridView::setCurrentRow(int row) {
    if (row < 0 || row >= m_model->totalRows()) return;
    m_model->fetchUpTo(row);
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(m_model->index(row, column));
    scrollTo(currentIndex());
}

void ModelGridView::setFieldColumnVisible(Field field, bool visible) {
    const int c = ModelGridModel::columnOf(field);
    if (c >= 0) setColumnHidden(c, !visible);
}

bool ModelGridView::isFieldColumnVisible(Field field) const {
    const int c = ModelGridModel::columnOf(field);
    return c >= 0 && !isColumnHidden(c);
}

QMenu* ModelGridView::createColumnChooser(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("ColumnChooser"));
    for (int c = 0; c < m_model->columnCount(); ++c) {
        QAction* a = menu->addAction(m_model->headerData(c, Qt::Horizontal).toString());
        a->setCheckable(true);
        a->setChecked(!isColumnHidden(c));
        connect(a, &QAction::toggled, this, [this, c](bool on) {
            setColumnHidden(c, !on);
            if (on && columnWidth(c) == 0) resizeColumnToContents(c);
        });
    }
    return menu;
}

void ModelGridView::keyboardSearch(const QString& search) {
    if (search.isEmpty() || m_model->totalRows() == 0) return;
    // A pause longer than the desktop's key interval starts a new search.
    if (!m_lastKey.isValid() || m_lastKey.elapsed() > QApplication::keyboardInputInterval()) m_search.clear();
    m_lastKey.start();
    const QString wanted = m_search + search;
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    const int start = std::max(currentRow(), 0);
    const int found = m_model->findPrefix(column, wanted, start);
    if (found < 0) return;   // the key is not taken: the text stays as it was
    m_search = wanted;
    m_searching = true;
    m_model->fetchUpTo(found);
    setCurrentIndex(m_model->index(found, column));
    scrollTo(currentIndex());
    m_searching = false;
}

void ModelGridView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && !m_search.isEmpty()) {
        m_search.clear();
        return;
    }
    if (event->key() == Qt::Key_Backspace && !m_search.isEmpty()) {
        m_search.chop(1);
        m_lastKey.start();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ModelGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Moving by other means ends the search; a new column starts one afresh.
    if (!m_searching && (current.row() != previous.row() || current.column() != previous.column())) m_search.clear();
    const int row = current.isValid() ? current.row() : -1;
    if (row != m_lastRow || !previous.isValid()) {
        m_lastRow = row;
        emit currentModelChanged(row);
    }
}

} // namespace brevant
