/*
 * Presents a ModelTable to Qt views as a flat table. setTable subscribes two listeners: one resets
 * the model when the table changes, the other records whether the table's updates are suspended.
 * detach removes both, but only while the table's life token has not expired. Rows reach the view
 * lazily: m_total is the table's visible count, and m_fetched is the part handed out so far, which
 * grows by kFetchChunk or through fetchUpTo. While a suspended update has a pending change,
 * rowsStale makes every row read as absent. Edits go through setData into the table's update, and
 * m_ownEdit keeps the resulting change notice from resetting the model.
 */
#include "ModelGridModel.h"

#include <QColor>
#include <QLocale>

namespace brevant {

ModelGridModel::ModelGridModel(QObject* parent) : QAbstractTableModel(parent) {}

// Detaching removes the listeners, so a table that outlives the model never calls back into it.
ModelGridModel::~ModelGridModel() { detach(); }

void ModelGridModel::detach() {
    if (!m_table) return;
    // The weak life token tells whether the table still exists. If it has been destroyed, its
    // listeners are not touched and only the pointer is dropped.
    if (!m_tableLife.expired()) {
        m_table->removeListener(m_changeListener);
        m_table->removeListener(m_updateListener);
    }
    m_table = nullptr;
}

void ModelGridModel::setTable(ModelTable* table) {
    beginResetModel();
    detach();
    m_table = table;
    if (m_table) {
        m_tableLife = m_table->lifeToken();
        m_changeListener = m_table->addChangeListener([this] { tableChanged(); });
        m_updateListener = m_table->addUpdateListener([this](bool suspended) { tableUpdating(suspended); });
    }
    // A table attached during an update starts out suspended; if it already has a pending change,
    // m_total is 0 until the update ends.
    m_suspended = m_table && m_table->isUpdating();
    m_total = (m_table && !rowsStale()) ? m_table->visibleCount() : 0;
    // A visible count of 1000 gives 256 fetched rows; a count of 100 gives all 100.
    m_fetched = std::min(m_total, kFetchChunk);
    endResetModel();
}

void ModelGridModel::tableUpdating(bool suspended) {
    m_suspended = suspended;
}

bool ModelGridModel::rowsStale() const {
    // Inside an update that has changed the table, the row numbers the view holds may
    // point past its end; nothing is read until the update ends and resets the model.
    return m_suspended && m_table && m_table->hasPendingChange();
}

void ModelGridModel::tableChanged() {
    // m_ownEdit is set only while setData runs the table's update, and setData then reports the
    // edited row itself.
    if (m_ownEdit) return;   // setData reports its own row
    beginResetModel();
    m_total = m_table ? m_table->visibleCount() : 0;
    m_fetched = std::min(m_total, kFetchChunk);
    endResetModel();
}

int ModelGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_fetched;
}

int ModelGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(gridColumns().size());
}

int ModelGridModel::totalRows() const { return m_total; }

bool ModelGridModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_fetched < m_total;
}

void ModelGridModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid()) return;
    // With 1000 rows and 256 fetched, this asks for rows up to 511; with 768 fetched, it asks for
    // min(1000, 1024) - 1 = 999.
    fetchUpTo(std::min(m_total, m_fetched + kFetchChunk) - 1);
}

void ModelGridModel::fetchUpTo(int row) {
    // fetchUpTo(5000) with 1000 rows inserts up to row 999. A row already fetched, or an empty
    // table (last is -1), inserts nothing.
    const int last = std::min(row, m_total - 1);
    if (last < m_fetched) return;
    beginInsertRows(QModelIndex(), m_fetched, last);
    m_fetched = last + 1;
    endInsertRows();
}

int ModelGridModel::columnOf(Field field) {
    const auto& cols = gridColumns();
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i] == field) return int(i);
    return -1;
}

const ModelRow* ModelGridModel::modelAt(int row) const {
    // Checked against m_total, not m_fetched, so callers reach rows the view has not been given
    // yet.
    if (!m_table || rowsStale() || row < 0 || row >= m_total) return nullptr;
    return &m_table->visibleRow(row);
}

bool ModelGridModel::isEditableField(Field field) {
    return field == Field::ITEMSORT || field == Field::FILE_PATH_VIDEO || field == Field::ANIMAZIONE;
}

QColor ModelGridModel::evenRowColor() { return QColor(185, 209, 234); }
QColor ModelGridModel::oddRowColor() { return QColor(215, 228, 242); }

QString ModelGridModel::displayText(const ModelRow& row, Field f) const {
    // A null field shows empty. Integers have no group separators; decimals use the default locale
    // with the field's scale; floats use up to 15 significant digits.
    if (row.isNull(f)) return QString();
    const FieldDef& d = fieldDef(f);
    const QLocale locale;
    switch (d.type) {
    case FieldType::Text:
    case FieldType::FixedText:
        return row.textView(f).toString();
    case FieldType::Integer:
        return QString::number(qint64(row.number(f)));
    case FieldType::Decimal:
        return locale.toString(row.number(f), 'f', d.scale);
    case FieldType::Float:
        return locale.toString(row.number(f), 'g', 15);
    case FieldType::DateTime:
        return locale.toString(row.dateTime(f), QLocale::ShortFormat);
    }
    return QString();
}

QVariant ModelGridModel::data(const QModelIndex& index, int role) const {
    const ModelRow* row = index.isValid() ? modelAt(index.row()) : nullptr;
    if (!row || index.column() < 0 || index.column() >= columnCount()) return QVariant();
    const Field f = fieldAt(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return displayText(*row, f);
    case Qt::BackgroundRole:
        // Colours alternate by view row: rows 0, 2, 4 get the even colour.
        return index.row() % 2 == 0 ? evenRowColor() : oddRowColor();
    case Qt::TextAlignmentRole:
        return isTextType(fieldDef(f).type) ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                             : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant ModelGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    if (section < 0 || section >= columnCount()) return QVariant();
    return tr(fieldDef(fieldAt(section)).caption);
}

Qt::ItemFlags ModelGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (m_table && !m_table->isReadOnly() && isEditableField(fieldAt(index.column()))) fl |= Qt::ItemIsEditable;
    return fl;
}

bool ModelGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // flags admits only an editable field of a table that is not read-only, so no other cell is
    // ever written.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    const ModelRow* current = modelAt(index.row());
    if (!current) return false;
    ModelRow edited = *current;
    edited.setText(fieldAt(index.column()), value.toString());
    // The view's row is mapped to the table's own row index, which may differ once filters hide
    // rows.
    const int tableRow = m_table->visibleRowIndex(index.row());
    // Sets m_ownEdit for the scope of the update and clears it on any exit, including when update
    // throws.
    struct OwnEdit {
        bool& flag;
        explicit OwnEdit(bool& f) : flag(f) { flag = true; }
        ~OwnEdit() { flag = false; }
    };
    try {
        OwnEdit own(m_ownEdit);
        // The table's before-post rule runs, as for a row a loader stores.
        m_table->update(tableRow, std::move(edited));
    } catch (const RequiredFieldError&) {
        // A RequiredFieldError rejects the edit and leaves the table's row unchanged. Any other
        // exception leaves setData.
        return false;
    }
    // The whole row is reported, not only the edited cell.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

int ModelGridModel::findPrefix(int column, const QString& prefix, int start) const {
    if (!m_table || rowsStale() || m_total == 0 || column < 0 || column >= columnCount()) return -1;
    const Field f = fieldAt(column);
    const bool text = isTextType(fieldDef(f).type);
    // Start 10 with 4 rows is clamped to 3, and the loop then visits rows 3, 0, 1 and 2. Unfetched
    // rows are searched too.
    start = std::clamp(start, 0, m_total - 1);
    for (int k = 0; k < m_total; ++k) {
        const int row = (start + k) % m_total;
        const ModelRow& r = m_table->visibleRow(row);
        // Text fields compare their stored text; other fields compare the displayed string, so a
        // decimal matches as the locale writes it.
        const bool match = text ? r.textView(f).startsWith(prefix, Qt::CaseInsensitive)
                                : displayText(r, f).startsWith(prefix, Qt::CaseInsensitive);
        if (match) return row;
    }
    return -1;
}

} // namespace brevant
