#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QVector>

class Query;

// A table model over a dataset: one row per record, one column per shown field, followed by the
// unbound check columns. A check column holds a value per record (null = unticked) that is set at
// once; it is cleared whenever the dataset reloads, and its header goes back to icon 211.
class QueryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The header icon of a check column (211 or 212) under this role.
    static constexpr int CheckHeaderIconRole = Qt::UserRole + 211;

    explicit QueryTableModel(Query& query, QObject* parent = nullptr);

    Query& query() const { return m_query; }
    // The fields shown, in order; all fields of the dataset when none are set.
    void setFields(const QStringList& fields);
    QStringList fields() const;
    // Appends an unbound check column; returns its column.
    int addCheckColumn(const QString& title = {});
    bool isCheckColumn(int column) const;
    int columnOfField(const QString& field) const; // -1 when not shown

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

private:
    struct CheckColumn {
        QString title;
        int headerIcon;
        QVector<QVariant> values; // one per record
    };
    void reload();
    int checkIndex(int column) const; // index into m_checks, -1 for a field column
    int fieldCount() const;

    Query& m_query;
    QStringList m_fields;
    QVector<CheckColumn> m_checks;
    QHash<int, QString> m_captions; // field columns captioned by setHeaderData
};
