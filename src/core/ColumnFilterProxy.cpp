/*
 * Keeps a map from column to the one display text that column must show, and hides every source
 * row that differs in any filtered column. Each change to the map filters the rows again, repaints
 * the changed header sections and then emits filtersChanged. Headers of filtered columns carry a
 * drawn funnel icon and a tooltip naming the kept value; distinctValues supplies the choices a
 * filter can take.
 */
#include "core/ColumnFilterProxy.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QSet>

namespace {
// A small funnel, drawn rather than taken from a font that may lack the sign.
QIcon filterMark() {
    // Built once, on the first call, and shared by every header afterwards.
    static const QIcon icon = [] {
        QPixmap pixmap(12, 12);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1b, 0x6a, 0xc9));
        p.drawPolygon(QPolygonF({{0.5, 1}, {11.5, 1}, {7, 6}, {7, 11}, {5, 10}, {5, 6}}));
        return QIcon(pixmap);
    }();
    return icon;
}
} // namespace

void ColumnFilterProxy::setColumnFilter(int column, const QString& value) {
    // Replaces any value the column already had.
    m_filters.insert(column, value);
    filtersEdited(column);
}

void ColumnFilterProxy::clearColumnFilter(int column) {
    // Nothing changed when the column had no filter, so no signal is sent.
    if (m_filters.remove(column))
        filtersEdited(column);
}

void ColumnFilterProxy::clearColumnFilters() {
    if (m_filters.isEmpty())
        return;
    // The keys are copied before clearing so that each formerly filtered header can be repainted
    // without its mark.
    const QList<int> columns = m_filters.keys();
    m_filters.clear();
    invalidateFilter();
    for (int column : columns)
        Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
    Q_EMIT filtersChanged();
}

void ColumnFilterProxy::filtersEdited(int column) {
    // The rows are filtered again before the signals go out, so listeners already see the new
    // rows.
    invalidateFilter();
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
    Q_EMIT filtersChanged();
}

QVariant ColumnFilterProxy::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && m_filters.contains(section)) {
        if (role == Qt::DecorationRole)
            return filterMark();
        if (role == Qt::ToolTipRole) {
            const QString value = m_filters.value(section);
            return QStringLiteral("筛选：%1").arg(value.isEmpty() ? QStringLiteral("(空白)") : value);
        }
    }
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

QStringList ColumnFilterProxy::distinctValues(int column) const {
    QSet<QString> seen;
    QStringList values;
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return values;
    // Only top-level source rows are read, and all of them, not just those passing the current
    // filters.
    for (int r = 0; r < source->rowCount(); ++r) {
        const QString text = source->index(r, column).data(Qt::DisplayRole).toString();
        if (!seen.contains(text)) {
            seen.insert(text);
            values << text;
        }
    }
    values.sort();
    return values;
}

bool ColumnFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it)
        if (sourceModel()->index(sourceRow, it.key(), sourceParent).data(Qt::DisplayRole).toString() !=
            it.value())
            return false;
    return true;
}
