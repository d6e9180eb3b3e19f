#pragma once

#include <QPoint>
#include <QTreeView>

class DirectoryTreeModel;

// The directory tree of a category: a directory dragged onto another becomes its child (the
// dragged row's PID is written at once).
class DirectoryTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit DirectoryTreeView(QWidget* parent = nullptr);

    DirectoryTreeModel* directoryModel() const;
    // Makes directory key a child of newParent and posts the row. A directory cannot go below
    // itself or below one of its own descendants (that would cut the branch off the tree).
    bool Reparent(const QString& key, const QString& newParent);

    static const QString MimeType;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QPoint m_pressPos;
    QString m_pressKey;
};
