#pragma once

#include <QHash>
#include <QSortFilterProxyModel>

// The rows a grid shows: column filters (one chosen value per filtered column) and an optional
// sort by one column; unsorted, the rows keep the dataset's order.
class ColumnFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Shows only rows whose text in the column equals the value.
    void setColumnFilter(int column, const QString& value);
    void clearColumnFilter(int column);
    void clearColumnFilters();
    bool hasColumnFilter(int column) const { return m_filters.contains(column); }
    QString columnFilter(int column) const { return m_filters.value(column); }
    bool hasColumnFilters() const { return !m_filters.isEmpty(); }
    // The distinct texts of a column over every record, sorted; what a filter pop-up offers.
    QStringList distinctValues(int column) const;

    // A filtered column's header carries a funnel mark and names the value it keeps.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void filtersChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    void filtersEdited(int column);

    QHash<int, QString> m_filters;
};
