#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

class CheckGroup;
class QAbstractItemModel;
class QComboBox;
class QModelIndex;
class QStringListModel;
class QWidget;
class QTableView;
class QTreeView;

// Stateless helpers over check groups, grids with a check column and directory trees. The comma
// lists they read and write use the strict form (only commas separate items).

// --- combo boxes ---
// An editable drop-down over one of the shared lists (null: none yet), showing up to 20 rows. It
// accepts only listed items; typing the beginning of one selects it. The list itself changes only
// through the constant lists editor.
QComboBox* SharedListCombo(QWidget* parent, QStringListModel* model);
// The value of such a drop-down to store: a listed item, the first item the text begins, or
// nothing. `kept` is a value the program put there (a stored question's, which the lists may no
// longer hold): while the box still shows it, it stays.
QString ListedText(const QComboBox* box, const QString& kept = {});

// --- check groups ---
void SetAllCheckStates(CheckGroup& group, Qt::CheckState state);
// One unchecked item per entry of the comma list, its tag its position.
void SetCheckGroupItems(CheckGroup& group, const QString& list);
// Checks exactly the items named in the comma list (case-insensitive); unknown names are ignored.
void CheckItemsByCaptions(CheckGroup& group, const QString& list);
// The checked items' captions in item order as a comma list; empty when none is checked.
QString GetCheckedCaptions(const CheckGroup& group);

// --- grids with a check column ---
// "rows" is the model the view shows (a sort/filter proxy or the table model itself): its rows in
// order are the displayed rows. A check value counts as ticked only when it is exactly true.
// Proxies between a view and its table model must keep the columns (sort and filter proxies do).

// The keys of the displayed rows in display order; with onlyTicked, only rows that are ticked and
// have a key. With quote, each key is in SQL single quotes with inner quotes doubled, so that
// CommaText::join(keys, Strict) gives an in-list such as 'a','b'.
QStringList GetCheckedKeys(const QAbstractItemModel& rows, int checkColumn, int keyColumn, bool quote,
                           bool onlyTicked);
// Sets the check value of every record (hidden by a filter or not): of all of them without a key
// list, else of those whose key (as text, case-insensitive) is in the list; others keep theirs.
void SetChecks(QAbstractItemModel& model, int checkColumn, bool value, int keyColumn,
               const QStringList* keys = nullptr);
// The header toggle: icon 211 ticks every record and shows 212; 212 unticks them and shows 211.
void ToggleAllChecks(QAbstractItemModel& model, int checkColumn);
int CheckHeaderIcon(const QAbstractItemModel& model, int checkColumn);
// A click on the check column's header of the view toggles all checks.
void ConnectCheckHeader(QTableView& view, int checkColumn);

// --- trees ---
// Absolute positions count every node in display order, expanded or not.
int AbsolutePosition(const QModelIndex& index);
QModelIndex NodeAtAbsolutePosition(const QAbstractItemModel& model, int position, int column = 0);
int NodeCount(const QAbstractItemModel& model);
// Focuses the first node from position after + 1 on whose text in the column contains the text
// (case-sensitive). No wrap-around; false (nothing changed) when none matches.
bool FindTreeNode(QTreeView& tree, int column, const QString& text, int after);
// The question asked before a node is deleted; true for Yes.
bool ConfirmTreeNodeDelete();
// Asks first; deletes the focused node's descendants (deepest first) and then the node, each
// through the tree's dataset (its model must be a DirectoryTreeModel, or a proxy over one).
// False when the answer is No; true otherwise, also when no node was focused.
bool DeleteTreeNode(QTreeView& tree);
