/*
 * A tree view whose directory rows can be dragged onto other rows to move them. mousePressEvent
 * remembers the pressed row's key and position. mouseMoveEvent starts a QDrag carrying that key
 * under MimeType once the left button has moved the start distance. The enter, move and drop
 * handlers accept only drags that come from this same view, and dropEvent passes the dragged key
 * and the target's key to Reparent through RunAction.
 */
#include "capture/DirectoryTreeView.h"

#include "core/DataAccess.h"
#include "core/DirectoryTreeModel.h"
#include "core/Query.h"
#include "ui/ErrorDisplay.h"
#include "ui/TdmMain.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>

const QString DirectoryTreeView::MimeType = QStringLiteral("application/x-quire-jiegou");

DirectoryTreeView::DirectoryTreeView(QWidget* parent) : QTreeView(parent) {
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

DirectoryTreeModel* DirectoryTreeView::directoryModel() const {
    return qobject_cast<DirectoryTreeModel*>(model());
}

bool DirectoryTreeView::Reparent(const QString& key, const QString& newParent) {
    DirectoryTreeModel* m = directoryModel();
    if (!m || key.isEmpty() || newParent.isEmpty() || key == newParent)
        return false;
    // Walks from the new parent up to the root; meeting key on the way means the new parent lies
    // inside the dragged branch.
    for (QModelIndex up = m->indexOfKey(newParent); up.isValid(); up = up.parent())
        if (m->keyOf(up) == key)
            return false;
    Query& q = m->query();
    // A key the query cannot find is refused before anything is written.
    if (!q.locate(QStringLiteral("JieGouID"), key))
        return false;
    MainNotebook().moveDirectory(key, newParent).value();
    ReloadAt(q, QStringLiteral("JieGouID"), key);
    const QModelIndex moved = m->indexOfKey(key);
    // Every ancestor of the moved row is expanded so that the row is visible when it becomes
    // current.
    for (QModelIndex p = moved.parent(); p.isValid(); p = p.parent())
        expand(p);
    setCurrentIndex(moved);
    return true;
}

void DirectoryTreeView::mousePressEvent(QMouseEvent* event) {
    QTreeView::mousePressEvent(event);
    const QModelIndex at = indexAt(event->position().toPoint());
    m_pressPos = event->position().toPoint();
    // The key is empty when the press misses a row or the model is not a DirectoryTreeModel, and
    // an empty key keeps mouseMoveEvent from starting a drag.
    m_pressKey = at.isValid() && directoryModel() ? directoryModel()->keyOf(at) : QString();
}

void DirectoryTreeView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || m_pressKey.isEmpty() ||
        (event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance()) {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    auto* mime = new QMimeData;
    mime->setData(MimeType, m_pressKey.toUtf8());
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // The key is cleared before exec, which blocks until the drag ends, so one press starts at
    // most one drag.
    m_pressKey.clear();
    drag->exec(Qt::MoveAction);
}

void DirectoryTreeView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->source() == this && event->mimeData()->hasFormat(MimeType))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DirectoryTreeView::dragMoveEvent(QDragMoveEvent* event) {
    if (event->source() == this && event->mimeData()->hasFormat(MimeType))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DirectoryTreeView::dropEvent(QDropEvent* event) {
    const QModelIndex target = indexAt(event->position().toPoint());
    if (event->source() != this || !target.isValid() || !directoryModel()) {
        event->ignore();
        return;
    }
    const QString key = QString::fromUtf8(event->mimeData()->data(MimeType));
    // The drop is accepted only when RunAction returns true.
    if (RunAction([&] { Reparent(key, directoryModel()->keyOf(target)); }))
        event->acceptProposedAction();
    else
        event->ignore();
}
