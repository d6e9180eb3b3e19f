/*
 * Filters source rows by exact display text in chosen columns and lists a column's values for
 * picking a filter. A row passes only when every filtered column matches its value.
 */
#include "library/ColumnFilterProxy.h"

#include <QSet>

void ColumnFilterProxy::setColumnFilter(int column, const QString& value) {
    // A second filter on the same column replaces the first.
    m_filters.insert(column, value);
    invalidateFilter();
}

void ColumnFilterProxy::clearColumnFilter(int column) {
    // Refiltering happens only when a filter was actually removed; clearing all likewise skips it
    // when nothing is set.
    if (m_filters.remove(column))
        invalidateFilter();
}

void ColumnFilterProxy::clearColumnFilters() {
    if (m_filters.isEmpty())
        return;
    m_filters.clear();
    invalidateFilter();
}

QStringList ColumnFilterProxy::distinctValues(int column) const {
    QSet<QString> seen;
    QStringList values;
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return values;
    // Only top-level rows are read. Each text is kept once, the empty text included, and the list
    // is sorted at the end.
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
    // With no filters set every row is accepted.
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it)
        if (sourceModel()->index(sourceRow, it.key(), sourceParent).data(Qt::DisplayRole).toString() !=
            it.value())
            return false;
    return true;
}
