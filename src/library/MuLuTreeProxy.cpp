#include "library/MuLuTreeProxy.h"

#include "data/DirectoryTreeModel.h"
#include "data/SmallImages.h"

#include <QApplication>
#include <QStyle>

int MuLuTreeProxy::NodeImageIndex(int level) {
    return level == 0 ? 18 : level == 1 ? 199 : 156;
}

int MuLuTreeProxy::LevelOf(const QModelIndex& index) {
    int level = 0;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        ++level;
    return level;
}

QVariant MuLuTreeProxy::data(const QModelIndex& index, int role) const {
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
    if (role != Qt::EditRole || index.column() != 0 || !onRename)
        return false;
    auto* tree = qobject_cast<DirectoryTreeModel*>(sourceModel());
    if (!tree)
        return false;
    return onRename(tree->keyOf(mapToSource(index)), value.toString());
}

Qt::ItemFlags MuLuTreeProxy::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QIdentityProxyModel::flags(index) | Qt::ItemIsDropEnabled;
    if (index.isValid())
        f |= Qt::ItemIsDragEnabled;
    if (index.isValid() && index.column() == 0)
        f |= Qt::ItemIsEditable;
    return f;
}
