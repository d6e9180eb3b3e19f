#pragma once

#include <QIdentityProxyModel>
#include <functional>

// The directory tree as shown: an icon by level (18 top level, 199 second level, 156 deeper, from
// the shared small image list) and the name column edited in place through a rename callback.
class MuLuTreeProxy : public QIdentityProxyModel {
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    static int NodeImageIndex(int level);
    static int LevelOf(const QModelIndex& index);

    // Called with the node's key and the new name; true when it was stored.
    std::function<bool(const QString& key, const QString& name)> onRename;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Called with the dragged node's key and its new parent's key ("-1" for the top level).
    std::function<bool(const QString& key, const QString& parentKey)> onReparent;

    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    // Drags are accepted anywhere over the tree; only a directory node dropped elsewhere in its own
    // tree (not into itself or below itself) does something: it takes the new parent.
    bool canDropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) const override {
        return true;
    }
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    static const QString MimeType;
};
