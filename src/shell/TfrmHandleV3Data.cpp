/*
 * Shows imported category rows from a Query in an editable grid, where grade, semester and subject
 * are picked from shared lists. The changes are then written back into that Query and handed to
 * V3CategoryUpgrade. loadRows copies each record into a model row in Fields order, which matches
 * the Column enum; writeRows copies the three editable columns back, row r to record r. btnOKClick
 * commits any open editor, writes, checks completeness and, only when every row is complete, maps,
 * reloads and accepts. An event filter on the grid turns Return, Enter and Tab into a move to the
 * next visible cell.
 */
#include "shell/TfrmHandleV3Data.h"

#include "core/Query.h"
#include "core/V3CategoryUpgrade.h"
#include "ui/ErrorDisplay.h"
#include "ui/MessageBoxes.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Query field names indexed by the Column enum, for example Fields[colXueKe] is "XueKe", so this
// order must follow the enum.
const char* const Fields[] = {"NianJi", "XueQi", "XueKe", "MingCheng", "FenLeiID"};

// A drop-down of one shared list; only listed items, typing selects.
class ListDelegate : public QStyledItemDelegate {
public:
    // The list is shared and not owned; with a null list the combo keeps its own empty model.
    ListDelegate(QStringListModel* list, QObject* parent) : QStyledItemDelegate(parent), m_list(list) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        box->setMaxVisibleItems(20);
        if (m_list)
            box->setModel(m_list);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        // A cell value that is not in the list gives index -1, so nothing is selected.
        box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString()));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        // Only a listed item is written; with nothing selected the cell keeps its old value.
        if (box->currentIndex() >= 0)
            model->setData(index, box->currentText());
    }

private:
    QStringListModel* m_list;
};
} // namespace

TfrmHandleV3Data::TfrmHandleV3Data(Query& importFenLei, Connection& conMain, QStringListModel* nianJi,
                                   QStringListModel* xueQi, QStringListModel* xueKe, QWidget* parent)
    : QDialog(parent, Qt::Tool), m_query(importFenLei), m_conMain(conMain) {
    setObjectName(QStringLiteral("frmHandleV3Data"));
    setWindowTitle(QStringLiteral("V3数据升级处理"));
    lblHint = new QLabel(QStringLiteral("请将分类对应的年级、学期、学科补充完整"), this);
    QFont bold = lblHint->font();
    bold.setBold(true);
    lblHint->setFont(bold);

    // Five columns, one for each entry in Fields; FenLeiID is loaded but hidden.
    model = new QStandardItemModel(0, 5, this);
    model->setHorizontalHeaderLabels({QStringLiteral("年级"), QStringLiteral("学期"), QStringLiteral("学科"),
                                      QStringLiteral("分类名称"), "FenLeiID"});
    grdFenLei = new QTableView(this);
    grdFenLei->setObjectName(QStringLiteral("grdFenLei"));
    grdFenLei->setModel(model);
    grdFenLei->setColumnHidden(colFenLeiID, true);
    grdFenLei->setItemDelegateForColumn(colNianJi, new ListDelegate(nianJi, grdFenLei));
    grdFenLei->setItemDelegateForColumn(colXueQi, new ListDelegate(xueQi, grdFenLei));
    grdFenLei->setItemDelegateForColumn(colXueKe, new ListDelegate(xueKe, grdFenLei));
    // Any trigger, typing included, opens an editor on the cell.
    grdFenLei->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grdFenLei->horizontalHeader()->setStretchLastSection(true);
    grdFenLei->verticalHeader()->hide();
    // The dialog sees the grid's keys first; see eventFilter.
    grdFenLei->installEventFilter(this);

    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, Guarded(this, &TfrmHandleV3Data::btnOKClick));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHint);
    layout->addWidget(grdFenLei);
    layout->addLayout(buttons);
    resize(560, 420);
    // Centred on the parent using the size set just before: rect().center() of 560x420 is
    // (279,209).
    if (parent)
        move(parent->geometry().center() - rect().center());
    // Filled last, because loadRows sets the grid's current index and needs grdFenLei to exist.
    loadRows();
}

void TfrmHandleV3Data::loadRows() {
    // Cleared first, so a reload after mapping replaces the rows instead of appending to them.
    model->removeRows(0, model->rowCount());
    for (int r = 0; r < m_query.recordCount(); ++r) {
        QList<QStandardItem*> items;
        for (const char* field : Fields) {
            const int c = m_query.fieldIndex(QString::fromLatin1(field));
            // A field missing from the query leaves its cell empty.
            auto* item = new QStandardItem(c >= 0 ? m_query.value(r, c).toString() : QString());
            items << item;
        }
        // The category name is read-only; only grade, semester and subject can change.
        items[colMingCheng]->setEditable(false);
        model->appendRow(items);
    }
    if (m_query.recordCount() > 0)
        grdFenLei->setCurrentIndex(model->index(qMax(0, m_query.recNo()), colNianJi));
}

void TfrmHandleV3Data::writeRows() {
    // Row r maps to record r, and the loop is bounded by both counts.
    for (int r = 0; r < model->rowCount() && r < m_query.recordCount(); ++r) {
        m_query.setRecNo(r);
        bool changed = false;
        for (int c : {colNianJi, colXueQi, colXueKe}) {
            const QString field = QString::fromLatin1(Fields[c]);
            const QString value = model->item(r, c)->text();
            // Unchanged fields are skipped, so a record with no changes is never put into edit
            // mode or posted.
            if (m_query.text(field) == value)
                continue;
            // edit is called once per record, at its first change, and post once after all three
            // columns.
            if (!changed)
                m_query.edit();
            m_query.setField(field, value);
            changed = true;
        }
        if (changed)
            m_query.post();
    }
}

void TfrmHandleV3Data::btnOKClick() {
    // A cell still being edited counts.
    if (QWidget* editor = grdFenLei->indexWidget(grdFenLei->currentIndex()))
        QMetaObject::invokeMethod(grdFenLei, "commitData", Q_ARG(QWidget*, editor));
    grdFenLei->setFocus();
    // Remembered before the reload, so the selection can be put back on the same row.
    const int currentRow = grdFenLei->currentIndex().row();
    writeRows();
    const int incomplete = V3CategoryUpgrade::FirstIncompleteRow(m_query);
    // With an incomplete record the dialog stays open, with the cursor on that row's grade cell,
    // and nothing is mapped.
    if (incomplete >= 0) {
        ShowError(QStringLiteral("请将年级、学期、学科数据补充完整！"));
        grdFenLei->setCurrentIndex(model->index(incomplete, colNianJi));
        return;
    }
    V3CategoryUpgrade::MapToExisting(m_query, m_conMain);
    // The grid is rebuilt from the query after mapping; the remembered row is selected again only
    // if it still exists.
    loadRows();
    if (currentRow >= 0 && currentRow < model->rowCount())
        grdFenLei->setCurrentIndex(model->index(currentRow, colNianJi));
    accept();
}

void TfrmHandleV3Data::moveToNextCell() {
    const QModelIndex at = grdFenLei->currentIndex();
    if (!at.isValid())
        return;
    // Moves to the next column, skipping hidden ones, and wraps past the last column to column 0
    // of the next row; on the last row it stays put. From the subject cell of row 2 the move goes
    // to the name cell of row 2. From that name cell, the hidden FenLeiID column is skipped,
    // giving row 3, column 0.
    int row = at.row(), column = at.column() + 1;
    while (column < model->columnCount() && grdFenLei->isColumnHidden(column))
        ++column;
    if (column >= model->columnCount()) {
        column = 0;
        if (++row >= model->rowCount())
            return;
    }
    grdFenLei->setCurrentIndex(model->index(row, column));
}

bool TfrmHandleV3Data::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grdFenLei && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return, Enter and Tab are consumed here and never reach the view's own key handling;
        // other keys pass on.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
            moveToNextCell();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
