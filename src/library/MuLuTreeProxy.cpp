/*
 * Wraps the directory tree model to draw level icons and to route renames and drag-and-drop moves
 * to callbacks. Items are identified by the source model's keyOf; renames go to onRename and moves
 * to onReparent, and both fail when the callback is unset or the source is no DirectoryTreeModel.
 * Drag data is the newline-joined key list under MimeType.
 */
#include "library/MuLuTreeProxy.h"

#include "core/DirectoryTreeModel.h"
#include "core/SmallImages.h"

#include <QApplication>
#include <QMimeData>
#include <QStyle>

int MuLuTreeProxy::NodeImageIndex(int level) {
    // Level 0 gives 18, level 1 gives 199, any deeper level 156.
    return level == 0 ? 18 : level == 1 ? 199 : 156;
}

int MuLuTreeProxy::LevelOf(const QModelIndex& index) {
    int level = 0;
    // Counts ancestors, so a top-level item is level 0 and its child level 1.
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        ++level;
    return level;
}

QVariant MuLuTreeProxy::data(const QModelIndex& index, int role) const {
    // Only column 0 gets an icon; the style's icon is used when the shared image list has none for
    // that index.
    if (role == Qt::DecorationRole && index.column() == 0) {
        const int image = NodeImageIndex(LevelOf(index));
        const QIcon icon = SmallImage(image);
        if (!icon.isNull())
            return icon;
        // Stand-ins from the style where the shared list has no picture of its own.
        const QStyle::StandardPixmap standard = image == 18    ? QStyle::SP_DirIcon
                                                : image == 199 ? QStyle::SP_DirOpenIcon
                                                               : QStyle::SP_FileIcon;
        return QApplication::style()->standardIcon(standard);
    }
    return QIdentityProxyModel::data(index, role);
}

bool MuLuTreeProxy::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only edits of column 0 are handled, and the model itself is not changed here: the callback
    // decides and its result is returned.
    if (role != Qt::EditRole || index.column() != 0 || !onRename)
        return false;
    auto* tree = qobject_cast<DirectoryTreeModel*>(sourceModel());
    if (!tree)
        return false;
    return onRename(tree->keyOf(mapToSource(index)), value.toString());
}

Qt::ItemFlags MuLuTreeProxy::flags(const QModelIndex& index) const {
    // Drops are allowed everywhere, also on the invalid root index, so an item can be dropped on
    // empty space; only real items can be dragged, and only column 0 is editable.
    Qt::ItemFlags f = QIdentityProxyModel::flags(index) | Qt::ItemIsDropEnabled;
    if (index.isValid())
        f |= Qt::ItemIsDragEnabled;
    if (index.isValid() && index.column() == 0)
        f |= Qt::ItemIsEditable;
    return f;
}

const QString MuLuTreeProxy::MimeType = QStringLiteral("application/x-quire-jiegou");

QStringList MuLuTreeProxy::mimeTypes() const {
    return {MimeType};
}

QMimeData* MuLuTreeProxy::mimeData(const QModelIndexList& indexes) const {
    auto* tree = qobject_cast<DirectoryTreeModel*>(sourceModel());
    QStringList keys;
    // Only column-0 indexes are kept, so a row selected across columns gives one key.
    for (const QModelIndex& index : indexes)
        if (tree && index.column() == 0)
            keys << tree->keyOf(mapToSource(index));
    auto* data = new QMimeData;
    data->setData(MimeType, keys.join(u'\n').toUtf8());
    return data;
}

bool MuLuTreeProxy::dropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex& parent) {
    auto* tree = qobject_cast<DirectoryTreeModel*>(sourceModel());
    if (!tree || !onReparent || !data || !data->hasFormat(MimeType))
        return false;
    const QStringList keys = QString::fromUtf8(data->data(MimeType)).split(u'\n', Qt::SkipEmptyParts);
    // A drag carrying several keys is refused; one item moves at a time.
    if (keys.size() != 1)
        return false;
    const QString key = keys.first();
    // A drop on another column counts as a drop on that row's name. Row, column and action are
    // ignored, so a drop between items moves to their common parent.
    const QModelIndex target = parent.siblingAtColumn(0);
    // Never into itself or below itself: the tree would lose the branch.
    for (QModelIndex p = target; p.isValid(); p = p.parent())
        if (tree->keyOf(mapToSource(p)) == key)
            return false;
    // A drop on the root passes "-1" as the parent key.
    const QString parentKey = target.isValid() ? tree->keyOf(mapToSource(target)) : QStringLiteral("-1");
    return onReparent(key, parentKey);
}
