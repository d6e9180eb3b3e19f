/*
 * Reads and sets check states on check groups and on grid models, and walks tree models to turn
 * nodes into absolute positions and back. The grid helpers read the rows of whatever model the
 * view shows, but write checks on the innermost source model, found by unwrapping proxies, so
 * records hidden by a filter change too. Tree positions, counts and searches all go through one
 * recursive pre-order visitor that can stop early. Deleting a tree node maps the current index
 * down to its DirectoryTreeModel, collects all keys under it and then deletes by key.
 */
#include "ui/ListHelpers.h"

#include "core/CommaText.h"
#include "core/DirectoryTreeModel.h"
#include "core/ListItemValidator.h"
#include "core/QueryTableModel.h"
#include "core/SmallImages.h"
#include "ui/CheckGroup.h"
#include "ui/ErrorDisplay.h"
#include "ui/MessageBoxes.h"

#include <QAbstractProxyModel>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSet>
#include <QStringListModel>
#include <QTableView>
#include <QTreeView>
#include <functional>

namespace {
// The table model under any sort or filter proxies: every record, in record order.
QAbstractItemModel& recordsOf(QAbstractItemModel& model) {
    // The loop unwraps stacked proxies, for example a sort proxy over a filter proxy over the
    // table, and stops at the first model that is not a proxy.
    QAbstractItemModel* m = &model;
    while (auto* proxy = qobject_cast<QAbstractProxyModel*>(m))
        m = proxy->sourceModel();
    return *m;
}

bool isTicked(const QVariant& v) {
    // Only a boolean true counts, so an integer 1 or the text "true" stays unticked.
    return v.typeId() == QMetaType::Bool && v.toBool();
}

QString sqlQuoted(QString text) {
    // Inner quotes are doubled, so O'Neil becomes 'O''Neil'.
    return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Visits every node in display order (parent before its children), counted whether expanded or not.
// The visitor returns false to stop.
bool visitPreOrder(const QAbstractItemModel& model, const QModelIndex& parent, int column,
                   const std::function<bool(const QModelIndex&)>& visit) {
    const int n = model.rowCount(parent);
    for (int r = 0; r < n; ++r) {
        const QModelIndex node = model.index(r, column, parent);
        if (!visit(node))
            return false;
        // Children are looked up under the row's column-0 index, while the visited indexes stay in
        // the requested column. A false from any depth ends the whole walk.
        if (!visitPreOrder(model, column == 0 ? node : model.index(r, 0, parent), column, visit))
            return false;
    }
    return true;
}

QModelIndex toSource(QModelIndex index) {
    while (index.isValid()) {
        auto* proxy = qobject_cast<const QAbstractProxyModel*>(index.model());
        if (!proxy)
            break;
        // Each step maps one proxy level down until the index belongs to a model that is not a
        // proxy.
        index = proxy->mapToSource(index);
    }
    return index;
}
} // namespace

// --- combo boxes ---

QComboBox* SharedListCombo(QWidget* parent, QStringListModel* model) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    // NoInsert keeps typed text from ever being added to the shared list.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(20);
    if (model) {
        box->setModel(model);
        // The validator is parented to the box and is deleted with it.
        box->setValidator(new ListItemValidator(model, box));
    }
    return box;
}

QString ListedText(const QComboBox* box, const QString& kept) {
    const QString text = box->currentText();
    const QLineEdit* edit = box->lineEdit();
    const auto* validator = edit ? qobject_cast<const ListItemValidator*>(edit->validator()) : nullptr;
    // With no validator, or while the box still shows the kept value, the text is returned as it
    // is. An empty kept value never matches, so an empty box still goes through the validator.
    if (!validator || (!kept.isEmpty() && text == kept))
        return text;
    return validator->listed(text);
}

// --- check groups ---

void SetAllCheckStates(CheckGroup& group, Qt::CheckState state) {
    for (int i = 0; i < group.count(); ++i)
        group.setState(i, state);
}

void SetCheckGroupItems(CheckGroup& group, const QString& list) {
    const QStringList captions = CommaText::split(list, CommaText::Mode::Strict);
    // The old items go first. Tags follow list order, so "A,B" gives A with tag 0 and B with tag
    // 1.
    group.clear();
    for (int i = 0; i < captions.size(); ++i)
        group.addItem(captions[i], i);
}

void CheckItemsByCaptions(CheckGroup& group, const QString& list) {
    // Everything is unchecked first, so only the listed captions end up checked.
    SetAllCheckStates(group, Qt::Unchecked);
    const QStringList captions = CommaText::split(list, CommaText::Mode::Strict);
    for (int i = 0; i < group.count(); ++i)
        if (CommaText::containsItem(captions, group.caption(i)))
            group.setState(i, Qt::Checked);
}

QString GetCheckedCaptions(const CheckGroup& group) {
    QStringList captions;
    for (int i = 0; i < group.count(); ++i)
        if (group.state(i) == Qt::Checked)
            captions << group.caption(i);
    // When nothing is checked, the result is a null string rather than a joined empty list.
    return captions.isEmpty() ? QString() : CommaText::join(captions, CommaText::Mode::Strict);
}

// --- check columns ---

QStringList GetCheckedKeys(const QAbstractItemModel& rows, int checkColumn, int keyColumn, bool quote,
                           bool onlyTicked) {
    QStringList keys;
    const int n = rows.rowCount();
    for (int r = 0; r < n; ++r) {
        const QVariant key = rows.index(r, keyColumn).data(Qt::EditRole);
        // With onlyTicked, a ticked row with a null key is skipped. Without it, every row is
        // taken, and a null key becomes an empty string.
        if (onlyTicked && (key.isNull() || !isTicked(rows.index(r, checkColumn).data(Qt::EditRole))))
            continue;
        keys << (quote ? sqlQuoted(key.toString()) : key.toString());
    }
    return keys;
}

void SetChecks(QAbstractItemModel& model, int checkColumn, bool value, int keyColumn,
               const QStringList* keys) {
    QAbstractItemModel& records = recordsOf(model);
    QSet<QString> wanted;
    // Keys are case-folded on both sides, and duplicates in the list collapse into one entry.
    if (keys)
        for (const QString& k : *keys)
            wanted.insert(k.toCaseFolded());
    const int n = records.rowCount();
    for (int r = 0; r < n; ++r) {
        if (keys &&
            !wanted.contains(records.index(r, keyColumn).data(Qt::EditRole).toString().toCaseFolded()))
            continue;
        // The row index belongs to the source model, so setData reaches rows that a filter hides.
        records.setData(records.index(r, checkColumn), value, Qt::EditRole);
    }
}

int CheckHeaderIcon(const QAbstractItemModel& model, int checkColumn) {
    const QVariant icon = model.headerData(checkColumn, Qt::Horizontal, QueryTableModel::CheckHeaderIconRole);
    // With no icon in the header data, CheckAll is assumed, so the first click ticks everything.
    return icon.isValid() ? icon.toInt() : SmallImages::CheckAll;
}

void ToggleAllChecks(QAbstractItemModel& model, int checkColumn) {
    const bool tickAll = CheckHeaderIcon(model, checkColumn) == SmallImages::CheckAll;
    // No key list is passed, so every record is set and key column 0 is never read.
    SetChecks(model, checkColumn, tickAll, 0);
    // The icon is flipped after the change, so the next click does the opposite.
    model.setHeaderData(checkColumn, Qt::Horizontal,
                        tickAll ? SmallImages::UncheckAll : SmallImages::CheckAll,
                        QueryTableModel::CheckHeaderIconRole);
}

void ConnectCheckHeader(QTableView& view, int checkColumn) {
    QObject::connect(view.horizontalHeader(), &QHeaderView::sectionClicked, &view,
                     [&view, checkColumn](int section) {
                         // The model is looked up on each click, because the view may get or
                         // change it after connecting.
                         if (section == checkColumn && view.model())
                             ToggleAllChecks(*view.model(), checkColumn);
                     });
}

// --- trees ---

int AbsolutePosition(const QModelIndex& index) {
    if (!index.isValid())
        return -1;
    // Positions are counted on column-0 nodes, so any cell of a row gives the same position.
    const QModelIndex target = index.siblingAtColumn(0);
    int position = -1, counter = 0;
    // The counter holds the number of nodes visited before the target. Under root rows A (children
    // A1, A2) and B, the positions are A 0, A1 1, A2 2 and B 3.
    visitPreOrder(*index.model(), {}, 0, [&](const QModelIndex& node) {
        if (node == target) {
            position = counter;
            return false;
        }
        ++counter;
        return true;
    });
    // Stays -1 if the walk never meets the target.
    return position;
}

QModelIndex NodeAtAbsolutePosition(const QAbstractItemModel& model, int position, int column) {
    QModelIndex found;
    int counter = 0;
    // A negative position gives an invalid index, and so does one at or past the node count, since
    // the walk ends without a match.
    if (position < 0)
        return found;
    visitPreOrder(model, {}, 0, [&](const QModelIndex& node) {
        // The post-increment compares the position before counting the node, so position 0 is the
        // first root row.
        if (counter++ == position) {
            found = node.siblingAtColumn(column);
            return false;
        }
        return true;
    });
    return found;
}

int NodeCount(const QAbstractItemModel& model) {
    int n = 0;
    visitPreOrder(model, {}, 0, [&n](const QModelIndex&) {
        ++n;
        return true;
    });
    return n;
}

bool FindTreeNode(QTreeView& tree, int column, const QString& text, int after) {
    QAbstractItemModel* model = tree.model();
    // Empty text, no model or an empty model gives false without touching the view.
    if (text.isEmpty() || !model || model->rowCount() == 0)
        return false;
    // An after value of -1 searches from the first node; after = 3 starts at position 4.
    const int start = after + 1;
    int counter = 0;
    QModelIndex found;
    visitPreOrder(*model, {}, 0, [&](const QModelIndex& node) {
        // Every node is counted, including those before start, so counter stays equal to the
        // absolute position.
        if (counter++ >= start &&
            node.siblingAtColumn(column).data().toString().contains(text, Qt::CaseSensitive)) {
            found = node;
            return false;
        }
        return true;
    });
    if (!found.isValid())
        return false;
    // Every ancestor is expanded, so the found node is visible before it becomes current.
    for (QModelIndex p = found.parent(); p.isValid(); p = p.parent())
        tree.expand(p);
    tree.setCurrentIndex(found);
    tree.scrollTo(found);
    return true;
}

bool ConfirmTreeNodeDelete() {
    return AskYesNo(QStringLiteral("是否确认要删除当前记录?"));
}

bool DeleteTreeNode(QTreeView& tree) {
    if (!ConfirmTreeNodeDelete())
        return false;
    const QModelIndex focused = toSource(tree.currentIndex());
    // With nothing focused, the answer was still Yes, so the result is true with nothing deleted.
    if (!focused.isValid())
        return true;
    // The const_cast is needed because an index only gives a const model; toSource already reached
    // the innermost model.
    auto* model = qobject_cast<DirectoryTreeModel*>(const_cast<QAbstractItemModel*>(focused.model()));
    if (!model)
        throw AppError(QStringLiteral("目录树没有数据集，无法删除节点"));
    // Keys first: every deletion rebuilds the tree and ends the life of its indexes.
    QStringList keys;
    // Children are collected before their parent, so the keys run deepest first and the focused
    // node comes last.
    std::function<void(const QModelIndex&)> collect = [&](const QModelIndex& node) {
        for (int r = 0; r < model->rowCount(node); ++r)
            collect(model->index(r, 0, node));
        keys << model->keyOf(node);
    };
    collect(focused.siblingAtColumn(0));
    for (const QString& key : keys)
        model->deleteRecord(key);
    return true;
}
