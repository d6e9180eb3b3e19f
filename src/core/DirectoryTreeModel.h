#pragma once

#include <QAbstractItemModel>
#include <QStringList>
#include <memory>
#include <vector>

class Query;

// A tree over a dataset whose records are linked by a key field and a parent field; records whose
// parent is the root value are top-level nodes. Siblings keep the dataset's order. A record whose
// parent is missing (or that sits on a loop) is shown at the top level, so that no record is lost
// from sight. The tree is rebuilt whenever the dataset changes.
class DirectoryTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    DirectoryTreeModel(Query& query, const QString& keyField, const QString& parentField,
                       const QString& rootValue = QStringLiteral("-1"), QObject* parent = nullptr);

    Query& query() const { return m_query; }
    // The fields shown as columns; all fields of the dataset when none are set.
    void setFields(const QStringList& fields);
    QStringList fields() const;
    int columnOfField(const QString& field) const; // -1 when not shown

    QString keyOf(const QModelIndex& index) const;
    QModelIndex indexOfKey(const QString& key, int column = 0) const;
    int recordOf(const QModelIndex& index) const; // the dataset's record number; -1 for none
    // Deletes the record of that key through the dataset, so that its delete rules apply.
    // Its child records are left to the caller.
    void deleteRecord(const QString& key);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Node {
        int record = -1; // -1 for the invisible root
        Node* parent = nullptr;
        int row = 0; // position among its siblings
        std::vector<Node*> children;
    };
    void rebuild();
    const Node* nodeOf(const QModelIndex& index) const;

    Query& m_query;
    QString m_keyField;
    QString m_parentField;
    QString m_rootValue;
    QStringList m_fields;
    Node m_root;
    std::vector<std::unique_ptr<Node>> m_nodes;
};
