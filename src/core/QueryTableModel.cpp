/*
 * Presents a Query's fetched rows to Qt item views, reading field cells by name through
 * Query::value and keeping the check columns' values in the model itself. The query's signals
 * drive the model: reset becomes a full reset that clears every check column, and row inserts and
 * removals are mirrored into each check column's vector so its entries stay aligned with the
 * records. Captions for field columns and the titles and icons of check columns are set through
 * setHeaderData.
 */
#include "core/QueryTableModel.h"

#include "core/Query.h"
#include "core/SmallImages.h"

QueryTableModel::QueryTableModel(Query& query, QObject* parent)
    : QAbstractTableModel(parent), m_query(query) {
    connect(&m_query, &Query::reset, this, &QueryTableModel::reload);
    // A posted row repaints every column, the check columns included.
    connect(&m_query, &Query::rowChanged, this,
            [this](int row) { Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1)); });
    connect(&m_query, &Query::rowInserted, this, [this](int row) {
        beginInsertRows({}, row, row);
        // Each check vector gains or loses an entry at the same row, so its length keeps matching
        // the record count.
        for (CheckColumn& c : m_checks)
            c.values.insert(row, QVariant());
        endInsertRows();
    });
    connect(&m_query, &Query::rowRemoved, this, [this](int row) {
        beginRemoveRows({}, row, row);
        for (CheckColumn& c : m_checks)
            c.values.removeAt(row);
        endRemoveRows();
    });
}

void QueryTableModel::reload() {
    beginResetModel();
    for (CheckColumn& c : m_checks) {
        // Every check value goes back to null, which reads as unticked, and each header icon goes
        // back to CheckAll.
        c.values = QVector<QVariant>(m_query.recordCount());
        c.headerIcon = SmallImages::CheckAll;
    }
    endResetModel();
}

// An empty list means every field of the dataset, in its own order.
void QueryTableModel::setFields(const QStringList& fields) {
    beginResetModel();
    m_fields = fields;
    endResetModel();
}

QStringList QueryTableModel::fields() const {
    return m_fields.isEmpty() ? m_query.fieldNames() : m_fields;
}

int QueryTableModel::fieldCount() const {
    return int(fields().size());
}

// The new column comes after the field columns and any earlier check columns, with one null value
// per current record.
int QueryTableModel::addCheckColumn(const QString& title) {
    const int column = columnCount();
    beginInsertColumns({}, column, column);
    m_checks.append({title, SmallImages::CheckAll, QVector<QVariant>(m_query.recordCount())});
    endInsertColumns();
    return column;
}

// Check columns follow the field columns: with 3 fields and 2 check columns, column 4 gives 1 and
// column 5 gives -1.
int QueryTableModel::checkIndex(int column) const {
    const int i = column - fieldCount();
    return i >= 0 && i < m_checks.size() ? i : -1;
}

bool QueryTableModel::isCheckColumn(int column) const {
    return checkIndex(column) >= 0;
}

int QueryTableModel::columnOfField(const QString& field) const {
    const QStringList names = fields();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int QueryTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_query.recordCount();
}

int QueryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : fieldCount() + int(m_checks.size());
}

// For a check column, EditRole gives the stored value, null when never set, and CheckStateRole
// turns both null and false into Unchecked.
QVariant QueryTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int c = checkIndex(index.column());
    if (c >= 0) {
        const QVariant& v = m_checks[c].values.value(index.row());
        if (role == Qt::EditRole)
            return v;
        if (role == Qt::CheckStateRole)
            return v.toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // The field is looked up by name on each call, so a name given to setFields that the dataset
    // lacks shows as empty cells.
    const int field = m_query.fieldIndex(fields().value(index.column()));
    return field < 0 ? QVariant() : m_query.value(index.row(), field);
}

// Only check columns accept data. A check state is stored as a bool, while an EditRole null stays
// null.
bool QueryTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int c = checkIndex(index.column());
    if (c < 0 || index.row() >= rowCount())
        return false;
    QVariant stored;
    if (role == Qt::CheckStateRole)
        stored = Qt::CheckState(value.toInt()) == Qt::Checked;
    else if (role == Qt::EditRole)
        stored = value.isNull() ? QVariant() : QVariant(value.toBool());
    else
        return false;
    m_checks[c].values[index.row()] = stored;
    Q_EMIT dataChanged(index, index, {Qt::EditRole, Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags QueryTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (isCheckColumn(index.column()))
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// Vertical headers fall back to the base class; for a check column the icon number is turned into
// an image for DecorationRole and given raw under CheckHeaderIconRole.
QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    const int c = checkIndex(section);
    if (c >= 0) {
        switch (role) {
        case Qt::DisplayRole:
            return m_checks[c].title;
        case Qt::DecorationRole:
            return SmallImage(m_checks[c].headerIcon);
        case CheckHeaderIconRole:
            return m_checks[c].headerIcon;
        default:
            return {};
        }
    }
    // A field column shows its caption if one was set, otherwise the field name.
    if (role == Qt::DisplayRole && section >= 0 && section < fieldCount())
        return m_captions.value(section, fields().at(section));
    return {};
}

bool QueryTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                    int role) {
    if (orientation != Qt::Horizontal)
        return false;
    const int c = checkIndex(section);
    // Any section that is not a check column is treated as a field column, which takes only a
    // caption.
    if (c < 0) {
        // A field column's caption: the pupil reads "分类名称", never the column's name.
        if ((role != Qt::DisplayRole && role != Qt::EditRole) || section < 0 || section >= fieldCount())
            return false;
        m_captions.insert(section, value.toString());
        Q_EMIT headerDataChanged(Qt::Horizontal, section, section);
        return true;
    }
    if (role == CheckHeaderIconRole)
        m_checks[c].headerIcon = value.toInt();
    else if (role == Qt::DisplayRole || role == Qt::EditRole)
        m_checks[c].title = value.toString();
    else
        return false;
    Q_EMIT headerDataChanged(Qt::Horizontal, section, section);
    return true;
}
