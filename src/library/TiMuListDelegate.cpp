/*
 * Serves the question list: it picks an editor per column, loads it from the model and writes back
 * only values that changed. The "操作" cell is painted as four equal push buttons, and a left-button
 * release on one of them emits buttonClicked with its index. A release anywhere in a checkable
 * cell toggles that cell's tick.
 */
#include "library/TiMuListDelegate.h"

#include "library/TiMuListModel.h"
#include "ui/TdmMain.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <algorithm>

// Texts follow the Button order; any other number gives empty text.
QString TiMuListDelegate::buttonText(int button) {
    switch (button) {
    case btnEdit:
        return QStringLiteral("编辑");
    case btnDelete:
        return QStringLiteral("删除");
    case btnUp:
        return QStringLiteral("上移");
    case btnDown:
        return QStringLiteral("下移");
    default:
        return {};
    }
}

QWidget* TiMuListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    switch (index.column()) {
    case TiMuListModel::colChuCuo: {
        auto* spin = new QSpinBox(parent);
        // Uses the same bounds that TiMuListModel::setData accepts, so a spun value is never
        // refused there.
        spin->setRange(TiMuListModel::MinLevel, TiMuListModel::MaxLevel);
        return spin;
    }
    case TiMuListModel::colBeiZhu:
    case TiMuListModel::colTiXing: {
        // Only listed items are accepted; typing picks among them.
        auto* box = new QComboBox(parent);
        // Without the data module the box has no items, and setModelData then writes nothing.
        if (dmMain)
            box->setModel(index.column() == TiMuListModel::colBeiZhu ? &dmMain->cbbItemYuanYin
                                                                     : &dmMain->cbbItemTiXing);
        return box;
    }
    case TiMuListModel::colDescription:
        return new QLineEdit(parent);
    default:
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
}

void TiMuListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QVariant value = index.data(Qt::EditRole);
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        // A stored level below the range (older data keeps 0) is shown as it is, so that opening
        // the editor and leaving it changes nothing.
        spin->setMinimum(std::min(TiMuListModel::MinLevel, std::max(0, value.toInt())));
        spin->setValue(value.toInt());
    } else if (auto* box = qobject_cast<QComboBox*>(editor))
        box->setCurrentIndex(box->findText(value.toString()));
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(value.toString());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void TiMuListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        // Parses text typed but not yet committed, so value() reflects what the user sees.
        spin->interpretText();
        // Writing only on a real change keeps a merely opened editor from putting the dataset into
        // edit state.
        if (spin->value() != index.data(Qt::EditRole).toInt())
            model->setData(index, spin->value());
    } else if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // With nothing selected nothing is written, so a stored value that is not in the list is
        // never cleared.
        if (box->currentIndex() >= 0 && box->currentText() != index.data(Qt::EditRole).toString())
            model->setData(index, box->currentText());
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        if (line->text() != index.data(Qt::EditRole).toString())
            model->setData(index, line->text());
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
    }
}

QRect TiMuListDelegate::buttonRect(const QRect& cell, int button) {
    // The cell is split evenly: a 200-pixel cell gives 50-pixel slots, button 2 starting at left
    // plus 100. Each slot is inset by one pixel and any leftover width stays unused.
    const int w = cell.width() / ButtonCount;
    return QRect(cell.left() + button * w, cell.top(), w, cell.height()).adjusted(1, 1, -1, -1);
}

int TiMuListDelegate::buttonAt(const QRect& cell, const QPoint& point) {
    // Points on the one-pixel gaps or in leftover width give -1.
    for (int b = 0; b < ButtonCount; ++b)
        if (buttonRect(cell, b).contains(point))
            return b;
    return -1;
}

void TiMuListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    if (index.column() != TiMuListModel::colOperate) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    for (int b = 0; b < ButtonCount; ++b) {
        QStyleOptionButton button;
        button.rect = buttonRect(option.rect, b);
        button.text = buttonText(b);
        // Buttons are drawn enabled and raised, with no pressed look.
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.fontMetrics = option.fontMetrics;
        style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
    }
}

QSize TiMuListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.column() != TiMuListModel::colOperate)
        return QStyledItemDelegate::sizeHint(option, index);
    // Each slot is as wide as the edit button's text plus 12 pixels, and the cell holds four such
    // slots.
    const int w = option.fontMetrics.horizontalAdvance(buttonText(btnEdit)) + 12;
    return {w * ButtonCount, option.fontMetrics.height() + 8};
}

bool TiMuListDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (index.column() == TiMuListModel::colOperate && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Buttons react on release only; the press goes to the default handling.
        const int b = buttonAt(option.rect, mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && b >= 0) {
            Q_EMIT buttonClicked(index, b);
            // The release is consumed, so the base delegate does not handle it as well.
            return true;
        }
    }
    // A tick box fills its narrow cell: a click anywhere in it ticks, not only on the small box.
    if ((index.flags() & Qt::ItemIsUserCheckable) && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint())) {
            const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            // Toggles the tick and returns whether the model accepted it.
            return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
