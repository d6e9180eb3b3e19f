/*
 * Models the question query over a fixed field list. Three columns start with '#' and are computed
 * in data(): the row number, the empty button column and the next review day. Review days are
 * loaded lazily into a cache that is dropped on every reset. Edits to level, keywords, reason and
 * type go through the query; a level is range-checked and posted at once, while text edits stay in
 * the query's edit state.
 */
#include "library/TiMuListModel.h"

#include "core/DataAccess.h"
#include "core/Query.h"
#include "core/ReviewStore.h"
#include "ui/ErrorDisplay.h"

TiMuListModel::TiMuListModel(Query& query, QObject* parent) : QueryTableModel(query, parent) {
    // "#" and "操作" name no field of the statement: they hold no data of their own.
    setFields({QStringLiteral("TIMUID"), QStringLiteral("JIEGOUID"), QStringLiteral("#XH"),
               QStringLiteral("#Operate"), QStringLiteral("CHUCUO"), QStringLiteral("DESCRIPTION"),
               QStringLiteral("BEIZHU"), QStringLiteral("TiXing"), QStringLiteral("FenShu"),
               QStringLiteral("PosID"), QStringLiteral("rowid"), QStringLiteral("#XiaCiFuXi")});
    // The tick column comes after the listed fields; data() uses its index, colSel, as the bound
    // for the field columns.
    addCheckColumn();
    // Before any view asks for the rows again.
    connect(this, &QAbstractItemModel::modelReset, this, [this] { m_dueDays.reset(); });
}

const QHash<QString, QString>& TiMuListModel::dueDays() const {
    // Loaded on the first request after a reset and kept until the next one.
    if (!m_dueDays) {
        try {
            m_dueDays = ReviewStore(query().connection()).dueDays();
        } catch (const std::exception&) {
            m_dueDays.emplace(); // a notebook that cannot be read shows every question as new
        }
    }
    return *m_dueDays;
}

bool TiMuListModel::isEditable(int column) {
    return column == colChuCuo || column == colDescription || column == colBeiZhu || column == colTiXing;
}

QVariant TiMuListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (index.column() == colXH)
        // The record's place in the loaded result: a column filter does not renumber.
        return role == Qt::DisplayRole ? QVariant(index.row() + 1) : QVariant();
    if (index.column() == colOperate)
        return {};
    if (index.column() == colXiaCiFuXi) {
        if (role != Qt::DisplayRole)
            return {};
        const QString id = QueryTableModel::data(this->index(index.row(), colTiMuID)).toString();
        // Looked up by the TIMUID of the same row; a question with no entry shows "新".
        return dueDays().value(id, QStringLiteral("新"));
    }
    Query& q = query();
    // Applies only to the query's current row, and only to field columns before the tick column.
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && index.column() < colSel &&
        q.state() == Query::State::Edit && q.recNo() == index.row())
        return q.field(fields().at(index.column())); // the edit not yet posted
    return QueryTableModel::data(index, role);
}

bool TiMuListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // The tick column, other roles and read-only columns go to the base model unchanged.
    if (!index.isValid() || !isEditable(index.column()) || role != Qt::EditRole)
        return QueryTableModel::setData(index, value, role);
    if (index.column() == colChuCuo) {
        bool ok = false;
        const int level = value.toInt(&ok);
        // Non-numeric input, or a level outside MinLevel to MaxLevel, is refused without touching
        // the query.
        if (!ok || level < MinLevel || level > MaxLevel)
            return false;
    }
    // The list's editor commits here from Qt's event handling: a failed write is shown at once.
    return RunAction([&] {
        Query& q = query();
        // Moving to another row first posts any pending edit of the old row.
        if (q.recNo() != index.row()) {
            PostIfEditing(q);
            q.setRecNo(index.row());
        }
        q.edit();
        q.setField(fields().at(index.column()), value);
        // Emitted before any post, so the view shows the edit buffer through data().
        Q_EMIT dataChanged(index, index);
        // Only a level change is posted here; keywords, reason and type stay pending until
        // something else posts.
        if (index.column() == colChuCuo)
            q.post();
    });
}

Qt::ItemFlags TiMuListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QueryTableModel::flags(index);
    if (index.column() == colRowID)
        f &= ~Qt::ItemIsSelectable; // "编号" cannot take the focus
    if (isEditable(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TiMuListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        switch (section) {
        case colXH:
            return QStringLiteral("#");
        case colOperate:
            return QStringLiteral("操作");
        case colChuCuo:
            return QStringLiteral("层级");
        case colDescription:
            return QStringLiteral("描述（关键字）");
        case colBeiZhu:
            return QStringLiteral("出错原因");
        case colTiXing:
            return QStringLiteral("题型");
        case colFenShu:
            return QStringLiteral("分数");
        case colRowID:
            return QStringLiteral("编号");
        case colXiaCiFuXi:
            return QStringLiteral("下次复习");
        // The tick column has no caption.
        case colSel:
            return QString();
        default:
            return QString();
        }
    }
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return QString(); // the row indicator; "#" holds the numbers
    return QueryTableModel::headerData(section, orientation, role);
}
