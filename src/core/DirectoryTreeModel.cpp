/*
 * Builds a tree of Node objects over the records of a Query and serves it to Qt views. The whole
 * tree is rebuilt from scratch on every row change, insert, remove or reset of the query. Nodes
 * are owned by m_nodes, while children lists and model indexes hold raw pointers to them, so an
 * index kept across a rebuild no longer points at a live node. Cell values are not copied into
 * nodes: data() goes back to the query by record number and field name on each call.
 */
#include "core/DirectoryTreeModel.h"

#include "core/Query.h"

#include <QHash>
#include <functional>

DirectoryTreeModel::DirectoryTreeModel(Query& query, const QString& keyField, const QString& parentField,
                                       const QString& rootValue, QObject* parent)
    : QAbstractItemModel(parent), m_query(query), m_keyField(keyField), m_parentField(parentField),
      m_rootValue(rootValue) {
    // Any edit to the dataset rebuilds the whole tree inside a model reset, so views must fetch
    // fresh indexes afterwards.
    for (auto signal : {&Query::rowChanged, &Query::rowInserted, &Query::rowRemoved})
        connect(&m_query, signal, this, &DirectoryTreeModel::rebuild);
    connect(&m_query, &Query::reset, this, &DirectoryTreeModel::rebuild);
    rebuild();
}

void DirectoryTreeModel::setFields(const QStringList& fields) {
    beginResetModel();
    m_fields = fields;
    endResetModel();
}

QStringList DirectoryTreeModel::fields() const {
    // An empty field list means every field of the query is shown, in the query's own order.
    return m_fields.isEmpty() ? m_query.fieldNames() : m_fields;
}

int DirectoryTreeModel::columnOfField(const QString& field) const {
    const QStringList names = fields();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void DirectoryTreeModel::rebuild() {
    beginResetModel();
    m_root.children.clear();
    m_nodes.clear();
    // When the query is inactive or lacks the key or parent field, the tree stays empty, though
    // columnCount still reports the shown fields.
    const int keyCol = m_query.active() ? m_query.fieldIndex(m_keyField) : -1;
    const int parentCol = m_query.active() ? m_query.fieldIndex(m_parentField) : -1;
    if (keyCol >= 0 && parentCol >= 0) {
        const int n = m_query.recordCount();
        QHash<QString, int> recordOfKey;
        QHash<QString, QList<int>> childrenOfKey; // in record order
        for (int r = 0; r < n; ++r) {
            recordOfKey.insert(m_query.value(r, keyCol).toString(), r);
            childrenOfKey[m_query.value(r, parentCol).toString()] << r;
        }
        // Marks each record once it is placed. For example, if A's parent is B and B's parent is
        // A, and neither hangs under the root value, the orphan pass puts A at the top and B under
        // A; B's child A is already placed, so the recursion stops.
        std::vector<bool> placed(n, false);
        // Depth-first, so a record is placed once even when the links form a loop.
        std::function<void(Node*, const QString&)> attachChildren = [&](Node* parent, const QString& key) {
            for (int r : childrenOfKey.value(key)) {
                if (placed[r])
                    continue;
                placed[r] = true;
                auto node = std::make_unique<Node>();
                node->record = r;
                node->parent = parent;
                // The sibling position is stored so that parent() can build its index without
                // searching.
                node->row = int(parent->children.size());
                parent->children.push_back(node.get());
                Node* raw = node.get();
                m_nodes.push_back(std::move(node));
                attachChildren(raw, m_query.value(r, keyCol).toString());
            }
        };
        attachChildren(&m_root, m_rootValue);
        // This second pass picks up records whose parent never led back to the root value.
        for (int r = 0; r < n; ++r) {
            if (placed[r])
                continue;
            // An orphan: hang it at the top level, with what hangs below it.
            placed[r] = true;
            auto node = std::make_unique<Node>();
            node->record = r;
            node->parent = &m_root;
            node->row = int(m_root.children.size());
            m_root.children.push_back(node.get());
            Node* raw = node.get();
            m_nodes.push_back(std::move(node));
            attachChildren(raw, m_query.value(r, keyCol).toString());
        }
    }
    endResetModel();
}

const DirectoryTreeModel::Node* DirectoryTreeModel::nodeOf(const QModelIndex& index) const {
    // An invalid index stands for the invisible root, so top-level rows are the root's children.
    return index.isValid() ? static_cast<const Node*>(index.internalPointer()) : &m_root;
}

QModelIndex DirectoryTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const Node* p = nodeOf(parent);
    if (row < 0 || row >= int(p->children.size()) || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column, p->children[row]);
}

QModelIndex DirectoryTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    const Node* p = nodeOf(child)->parent;
    // Top-level nodes report an invalid parent, as Qt expects for rows hanging from the root.
    if (!p || p == &m_root)
        return {};
    return createIndex(p->row, 0, const_cast<Node*>(p));
}

int DirectoryTreeModel::rowCount(const QModelIndex& parent) const {
    // Following the Qt convention, only column 0 has children.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(nodeOf(parent)->children.size());
}

int DirectoryTreeModel::columnCount(const QModelIndex&) const {
    return int(fields().size());
}

QVariant DirectoryTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // The column is mapped to a field name and then looked up again in the query; a field the
    // query lacks yields an empty value.
    const int field = m_query.fieldIndex(fields().value(index.column()));
    return field < 0 ? QVariant() : m_query.value(nodeOf(index)->record, field);
}

QVariant DirectoryTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return fields().value(section);
    return {};
}

int DirectoryTreeModel::recordOf(const QModelIndex& index) const {
    return index.isValid() ? nodeOf(index)->record : -1;
}

QString DirectoryTreeModel::keyOf(const QModelIndex& index) const {
    const int r = recordOf(index);
    return r < 0 ? QString() : m_query.value(r, m_query.fieldIndex(m_keyField)).toString();
}

QModelIndex DirectoryTreeModel::indexOfKey(const QString& key, int column) const {
    const int keyCol = m_query.fieldIndex(m_keyField);
    // Linear scan in depth-first placement order. With duplicate keys, the first node placed wins.
    for (const auto& node : m_nodes)
        if (m_query.value(node->record, keyCol).toString() == key)
            return createIndex(node->row, column, node.get());
    return {};
}

void DirectoryTreeModel::deleteRecord(const QString& key) {
    // A key that is not found changes nothing. A removal emits rowRemoved, which rebuilds the
    // tree.
    if (m_query.locate(m_keyField, key))
        m_query.remove();
}
