/*
 * Writes a JSON picture of the visible interface to a file five times a second for an outside test
 * driver. A timer calls write, which takes a snapshot by walking each visible, unminimised
 * top-level widget and its visible descendants depth first. Along the way it adds entries for the
 * rows of item views, the tabs of tab bars and the actions of menus, all with rectangles in global
 * screen coordinates. The file is rewritten only when the compact JSON differs from what was last
 * written.
 */
#include "ui/UiProbe.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSaveFile>
#include <QTabBar>
#include <QTimer>

namespace {
constexpr int kIntervalMs = 200;
// Caps the items reported for one view, nested rows included, so that a large table cannot swell
// each snapshot.
constexpr int kMaxItemsPerView = 400;

QJsonObject entry(const QString& kind, const QString& name, const QString& text, const QRect& screen) {
    return {{QStringLiteral("class"), kind},       {QStringLiteral("name"), name},
            {QStringLiteral("text"), text},        {QStringLiteral("x"), screen.x()},
            {QStringLiteral("y"), screen.y()},     {QStringLiteral("w"), screen.width()},
            {QStringLiteral("h"), screen.height()}};
}

QString windowName(const QWidget* window) {
    // Untitled windows fall back to their object name.
    return window->windowTitle().isEmpty() ? window->objectName() : window->windowTitle();
}

QRect onScreen(const QWidget* widget, const QRect& local) {
    // Only the top-left corner is mapped: the rectangle keeps its size and moves to global screen
    // coordinates.
    return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

QString widgetText(const QWidget* w) {
    // Icon-only buttons have no text, so their accessible name stands in.
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text().isEmpty() ? b->accessibleName() : b->text();
    if (const auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (const auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (const auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    if (const auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title();
    // Windows are named by their title; other widgets fall back to the accessible name.
    if (w->isWindow())
        return w->windowTitle();
    return w->accessibleName();
}

// The items a view shows on screen, visited depth first through expanded branches.
void addItems(QJsonArray& out, const QAbstractItemView* view, const QModelIndex& parent, int& budget) {
    const QAbstractItemModel* model = view->model();
    const QRect viewport = view->viewport()->rect();
    // The budget is shared by reference across the recursion, so nested branches draw on the same
    // 400 items.
    for (int row = 0; row < model->rowCount(parent) && budget > 0; ++row) {
        // Rows are laid out downwards: past the viewport's bottom nothing more is shown.
        if (view->visualRect(model->index(row, 0, parent)).top() > viewport.bottom())
            break;
        for (int column = 0; column < model->columnCount(parent) && budget > 0; ++column) {
            const QModelIndex index = model->index(row, column, parent);
            const QRect rect = view->visualRect(index);
            // Rows scrolled above the view, and items with no rectangle in the viewport, are
            // skipped and cost no budget.
            if (!rect.isValid() || !rect.intersects(viewport))
                continue;
            --budget;
            QJsonObject item =
                entry(QStringLiteral("item"), view->objectName(), index.data(Qt::DisplayRole).toString(),
                      onScreen(view->viewport(), rect));
            item[QStringLiteral("row")] = row;
            item[QStringLiteral("column")] = column;
            const QVariant check = index.data(Qt::CheckStateRole);
            if (check.isValid())
                item[QStringLiteral("checked")] = check.toInt() == Qt::Checked;
            item[QStringLiteral("selected")] =
                view->selectionModel() && view->selectionModel()->isSelected(index);
            out.append(item);
        }
        const QModelIndex first = model->index(row, 0, parent);
        // Children are reached through column 0 of each row.
        if (model->hasChildren(first))
            addItems(out, view, first, budget);
    }
}

void addWidget(QJsonArray& out, QWidget* w, const QString& window) {
    // A hidden widget stops the walk, so none of its children are visited.
    if (!w->isVisible())
        return;
    QJsonObject e = entry(QString::fromLatin1(w->metaObject()->className()), w->objectName(), widgetText(w),
                          onScreen(w, w->rect()));
    e[QStringLiteral("window")] = window;
    e[QStringLiteral("enabled")] = w->isEnabled();
    e[QStringLiteral("focus")] = w->hasFocus();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && b->isCheckable())
        e[QStringLiteral("checked")] = b->isChecked();
    out.append(e);
    if (const auto* view = qobject_cast<const QAbstractItemView*>(w); view && view->model()) {
        int budget = kMaxItemsPerView;
        addItems(out, view, view->rootIndex(), budget);
    } else if (const auto* tabs = qobject_cast<const QTabBar*>(w)) {
        for (int i = 0; i < tabs->count(); ++i)
            out.append(entry(QStringLiteral("tab"), w->objectName(), tabs->tabText(i),
                             onScreen(w, tabs->tabRect(i))));
    } else if (const auto* menu = qobject_cast<const QMenu*>(w)) {
        for (QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator())
                out.append(entry(QStringLiteral("action"), a->objectName(), a->text(),
                                 onScreen(w, menu->actionGeometry(a))));
    }
    for (QObject* child : w->children())
        if (auto* cw = qobject_cast<QWidget*>(child); cw && !cw->isWindow())
            addWidget(out, cw, window);
}
} // namespace

UiProbe::UiProbe(const QString& file, QObject* parent)
    : QObject(parent), m_file(file), m_timer(new QTimer(this)) {
    connect(m_timer, &QTimer::timeout, this, &UiProbe::write);
    m_timer->start(kIntervalMs);
}

void UiProbe::installFromEnvironment(QObject* application) {
    const QString folder = qEnvironmentVariable("QUIRE_UI_PROBE");
    if (!folder.isEmpty())
        new UiProbe(folder + u'/' + QCoreApplication::applicationName() + QStringLiteral(".json"),
                    application);
}

QJsonArray UiProbe::snapshot() {
    QJsonArray out;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && !top->isMinimized())
            addWidget(out, top, windowName(top));
    return out;
}

void UiProbe::write() {
    QJsonObject root{{QStringLiteral("widgets"), snapshot()}};
    if (QWidget* active = QApplication::activeWindow())
        root[QStringLiteral("active")] = windowName(active);
    if (QWidget* modal = QApplication::activeModalWidget())
        root[QStringLiteral("modal")] = windowName(modal);
    const QByteArray json = QJsonDocument(root).toJson(QJsonDocument::Compact);
    // Unchanged output is not rewritten, so the file changes only when the interface does.
    if (json == m_last)
        return;
    QSaveFile out(m_file);
    // QSaveFile writes to a temporary file and renames it on commit, so a reader never sees half a
    // snapshot. m_last is updated only on success, so a failed write is retried on the next tick.
    if (out.open(QIODevice::WriteOnly) && out.write(json) == json.size() && out.commit())
        m_last = json;
}
