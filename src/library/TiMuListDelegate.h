#pragma once

#include <QStyledItemDelegate>

// Editors of the question list (level 1 to 1000, the shared reason and type lists, keywords) and
// the buttons of its "操作" column: edit, delete, move up, move down.
class TiMuListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Button { btnEdit = 0, btnDelete, btnUp, btnDown, ButtonCount };
    static QString buttonText(int button);

    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // The button under a point of a "操作" cell; -1 for none.
    static int buttonAt(const QRect& cell, const QPoint& point);
    static QRect buttonRect(const QRect& cell, int button);

Q_SIGNALS:
    void buttonClicked(const QModelIndex& index, int button);
};
