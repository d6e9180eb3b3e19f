/*
 * Builds a tile start screen and lays out its tiles. TileSpan and PackTiles turn each tile's size
 * into grid cells and pack them into columns two cells wide. TileWidget paints one tile from its
 * definition and its frames. TileControl keeps the tiles by name in one group grid and switches a
 * stack between the tiles page and a detail page. Adding a tile or changing its visibility repacks
 * every shown tile, and registering a detail rebuilds the tab bar. Opening and closing a detail
 * call onDetailOpened and onDetailClosed with m_open already updated, and m_updatingTabs stops tab
 * changes made by code from opening a detail again.
 */
#include "shell/TileControl.h"

#include "ui/ErrorDisplay.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

// Width is one cell for Regular and two for the larger sizes. A positive rows sets the height;
// otherwise the height is two for ExtraLarge and one for the others. For example, Large with rows
// 3 gives 2 × 3, and ExtraLarge with rows 0 gives 2 × 2.
QSize TileSpan(TileSize size, int rows) {
    const int width = size == TileSize::Regular ? 1 : 2;
    const int height = rows > 0 ? rows : (size == TileSize::ExtraLarge ? 2 : 1);
    return {width, height};
}

QList<QPoint> PackTiles(const QList<QSize>& spans, int groupRows) {
    // The group is a row of columns two cells wide (a large tile's width); each column is filled
    // row by row, left cell first, and a tile that no longer fits starts the next column.
    constexpr int ColumnWidth = 2;
    QList<QPoint> cells;
    int columnLeft = 0;
    int columnWidth = ColumnWidth;
    std::vector<std::vector<bool>> used; // [row][cell] of the current column
    bool columnEmpty = true;
    // A span fits at (row, col) of the current column when it stays within the column's width and
    // within groupRows, and covers no used cell. It may exceed groupRows only when it starts at
    // row 0 of an empty column, so a tile taller than the group still gets a place; rows past the
    // end of used count as free.
    auto fits = [&](int row, int col, QSize span) {
        if (col + span.width() > columnWidth)
            return false;
        if (row + span.height() > groupRows && !(row == 0 && columnEmpty))
            return false;
        for (int r = row; r < row + span.height() && r < int(used.size()); ++r)
            for (int c = col; c < col + span.width(); ++c)
                if (used[r][c])
                    return false;
        return true;
    };
    // Moves the column's left edge past a used column, while an empty current column is reused in
    // place. The new column is widened if the span is wider than two cells and made tall enough
    // for the span, with every cell free.
    auto newColumn = [&](QSize span) {
        if (!columnEmpty)
            columnLeft += columnWidth;
        columnWidth = std::max(ColumnWidth, span.width());
        used.assign(std::max(groupRows, span.height()), std::vector<bool>(columnWidth, false));
        columnEmpty = true;
    };
    // The first column starts empty; a tile taller than groupRows placed in it grows used in the
    // marking loop below.
    newColumn({ColumnWidth, 1});
    // Rows are scanned before cells, so earlier holes are filled first. With groupRows 4, spans
    // 2×1, 1×1, 1×1, 2×2, 2×1 land at (0,0), (0,1), (1,1) and (0,2); the column is then full, so
    // the last one goes to (2,0).
    for (const QSize& span : spans) {
        QPoint at(-1, -1);
        // The current column is tried first, then a fresh one. Row 0, col 0 of a fresh, empty
        // column always fits, so every span gets a cell.
        for (int attempt = 0; attempt < 2 && at.x() < 0; ++attempt) {
            if (attempt == 1)
                newColumn(span);
            for (int row = 0; row < int(used.size()) && at.x() < 0; ++row)
                for (int col = 0; col < columnWidth && at.x() < 0; ++col)
                    if (fits(row, col, span))
                        at = QPoint(col, row);
        }
        // Marks the tile's cells as used; rows beyond used occur only for a tile taller than the
        // column's rows.
        for (int r = at.y(); r < at.y() + span.height(); ++r) {
            if (r >= int(used.size()))
                used.resize(r + 1, std::vector<bool>(columnWidth, false));
            for (int c = at.x(); c < at.x() + span.width(); ++c)
                used[r][c] = true;
        }
        columnEmpty = false;
        // The result is in group coordinates (the column's left edge plus the cell within it), one
        // entry per span in input order; an empty spans list gives an empty list.
        cells << QPoint(columnLeft + at.x(), at.y());
    }
    return cells;
}

// --- TileWidget ---

TileWidget::TileWidget(const TileDef& def, QWidget* parent) : QAbstractButton(parent), m_def(def) {
    // The object name is the tile's name, and relayoutTiles keys m_cells by it.
    setObjectName(def.name);
    setAccessibleName(def.caption);
    setToolTip(def.caption);
    setCursor(Qt::PointingHandCursor);
    // The fixed pixel size spans the grid's cells plus the gaps between them: a 2 × 1 tile is
    // 2·150 + 10 = 310 by 150.
    const QSize s = span();
    setFixedSize(s.width() * TileControl::CellSize + (s.width() - 1) * TileControl::CellGap,
                 s.height() * TileControl::CellSize + (s.height() - 1) * TileControl::CellGap);
}

void TileWidget::setGlyph(const QPixmap& glyph) {
    m_frames = {glyph};
    m_frame = 0;
    update();
}

// The timer is created once, owned by the tile, and reused. It starts only for two or more frames,
// and frameInterval reports 0 until the first call.
void TileWidget::setFrames(const QList<QPixmap>& frames, int intervalMs) {
    m_frames = frames;
    m_frame = 0;
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &TileWidget::showNextFrame);
    }
    m_timer->setInterval(intervalMs);
    if (m_frames.size() > 1)
        m_timer->start();
    update();
}

int TileWidget::frameInterval() const {
    return m_timer ? m_timer->interval() : 0;
}

// Steps to the next frame and wraps: with three frames it goes 0, 1, 2, 0. The empty check keeps
// the modulo from dividing by zero.
void TileWidget::showNextFrame() {
    if (m_frames.isEmpty())
        return;
    m_frame = (m_frame + 1) % int(m_frames.size());
    update();
}

void TileWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A tile without a valid colour gets a fixed blue. Pressing darkens it and hovering lightens
    // it, and pressed takes precedence.
    QColor back = m_def.color.isValid() ? m_def.color : QColor(0x2d, 0x89, 0xef);
    if (isDown())
        back = back.darker(115);
    else if (underMouse())
        back = back.lighter(110);
    p.fillRect(rect(), back);
    if (!m_frames.isEmpty()) {
        const QPixmap& pm = m_frames.at(m_frame);
        // The frame is scaled to the tile, keeping its aspect ratio, and centred: a square picture
        // on a 310 × 150 tile becomes 150 × 150 with 80 pixels free on each side.
        const QPixmap scaled = pm.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
    }
    // The overlay text is drawn on top of the picture, inset from the top-left corner.
    if (!m_overlay.isEmpty()) {
        QFont f = font();
        f.setPixelSize(22);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(rect().adjusted(14, 10, -14, -10), Qt::AlignLeft | Qt::AlignTop, m_overlay);
    }
    if (hasFocus()) {
        p.setPen(QPen(Qt::white, 2));
        p.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

// --- TileControl ---

TileControl::TileControl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tileCtrlMain"));
    // The stack holds the tiles page, added first and therefore shown first, and the detail page;
    // openDetail and closeDetail switch between the two.
    m_stack = new QStackedWidget(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_stack);

    // The tiles page: title and action bar above one centred group.
    m_tilesPage = new QWidget(m_stack);
    m_tilesPage->setObjectName(QStringLiteral("tileScreen"));
    m_title = new QLabel(m_tilesPage);
    m_title->setObjectName(QStringLiteral("tileTitle"));
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(36);
    m_title->setFont(titleFont);
    auto* top = new QHBoxLayout;
    top->addWidget(m_title, 0, Qt::AlignLeft | Qt::AlignVCenter);
    top->addStretch(1);
    m_actionBar = new QHBoxLayout;
    top->addLayout(m_actionBar);
    m_group = new QWidget(m_tilesPage);
    m_group->setObjectName(QStringLiteral("tileGrpCuoTi"));
    m_grid = new QGridLayout(m_group);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(CellGap);
    // Equal stretches on both sides centre the group horizontally.
    auto* middle = new QHBoxLayout;
    middle->addStretch(1);
    middle->addWidget(m_group);
    middle->addStretch(1);
    auto* page = new QVBoxLayout(m_tilesPage);
    page->setContentsMargins(40, 20, 40, 20);
    page->addLayout(top);
    // Stretches of 1 above and 2 below place the group above the middle of the page.
    page->addStretch(1);
    page->addLayout(middle);
    page->addStretch(2);
    m_stack->addWidget(m_tilesPage);

    // The detail page: detail bar above the detail control.
    m_detailPage = new QWidget(m_stack);
    m_detailPage->setObjectName(QStringLiteral("tileDetailPage"));
    auto* back = new QToolButton(m_detailPage);
    back->setObjectName(QStringLiteral("btnDetailBack"));
    back->setText(QStringLiteral("←"));
    back->setToolTip(QStringLiteral("返回（Esc）"));
    back->setAutoRaise(true);
    // The back button only closes the open detail, and closeDetail does nothing when no detail is
    // open.
    connect(back, &QToolButton::clicked, this, Guarded(this, &TileControl::closeDetail));
    m_detailTabs = new QTabBar(m_detailPage);
    m_detailTabs->setObjectName(QStringLiteral("detailBar"));
    m_detailTabs->setDrawBase(false);
    m_detailTabs->setExpanding(false);
    // Tab changes made by rebuildTabs and openDetail are skipped through m_updatingTabs, and index
    // -1 (an emptied bar) is ignored. A tab the user picks opens the detail whose name is stored
    // as that tab's data.
    connect(m_detailTabs, &QTabBar::currentChanged, this, Guarded([this](int i) {
                if (!m_updatingTabs && i >= 0)
                    openDetail(m_detailTabs->tabData(i).toString());
            }));
    m_detailCaption = new QLabel(m_detailPage);
    m_detailCaption->setObjectName(QStringLiteral("detailCaption"));
    QFont captionFont = m_detailCaption->font();
    captionFont.setPixelSize(18);
    m_detailCaption->setFont(captionFont);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(back);
    bar->addWidget(m_detailTabs);
    bar->addStretch(1);
    bar->addWidget(m_detailCaption);
    m_detailHost = new QWidget(m_detailPage);
    m_detailHost->setObjectName(QStringLiteral("detailHost"));
    m_detailLayout = new QVBoxLayout(m_detailHost);
    m_detailLayout->setContentsMargins(0, 0, 0, 0);
    auto* detail = new QVBoxLayout(m_detailPage);
    detail->setContentsMargins(0, 0, 0, 0);
    detail->setSpacing(0);
    detail->addLayout(bar);
    detail->addWidget(m_detailHost, 1);
    m_stack->addWidget(m_detailPage);
}

void TileControl::setTitle(const QString& title) {
    m_title->setText(title);
}

QString TileControl::title() const {
    return m_title->text();
}

// Items go after the stretch, so the bar sits on the right with the items in the order they were
// added; the caller connects the returned button.
QToolButton* TileControl::addActionItem(const QString& caption, const QString& objectName) {
    auto* item = new QToolButton(m_tilesPage);
    item->setObjectName(objectName);
    item->setText(caption);
    item->setAutoRaise(true);
    m_actionBar->addWidget(item);
    return item;
}

// Each tile is a child of the group and is looked up by its name. m_order keeps the order in which
// tiles were added, which is the packing order and the tab order.
TileWidget* TileControl::addTile(const TileDef& def) {
    auto* tile = new TileWidget(def, m_group);
    m_tiles.insert(def.name, tile);
    m_order << def.name;
    // A click opens the tile's detail page when a detail is registered under its name; otherwise
    // it goes to onTileClicked, if set. The name is captured when the connection is made.
    connect(tile, &TileWidget::clicked, this, Guarded([this, name = def.name] {
                if (m_details.contains(name))
                    openDetail(name);
                else if (onTileClicked)
                    onTileClicked(name);
            }));
    relayoutTiles();
    return tile;
}

// Unknown names are ignored. Visibility is kept in the tile's tileShown property, which
// relayoutTiles reads.
void TileControl::setTileVisible(const QString& name, bool visible) {
    if (TileWidget* t = tile(name)) {
        t->setProperty("tileShown", visible);
        relayoutTiles();
    }
}

// Returns false for an unknown name. A tile counts as shown from its first layout on, and addTile
// runs that layout.
bool TileControl::isTileShown(const QString& name) const {
    const TileWidget* t = tile(name);
    return t && t->property("tileShown").toBool();
}

// Every tile is taken out of the grid and the shown ones are packed anew in group order, so hiding
// a tile lets the later ones move up into its cells.
void TileControl::relayoutTiles() {
    QList<TileWidget*> shown;
    QList<QSize> spans;
    for (const QString& name : m_order) {
        TileWidget* t = m_tiles.value(name);
        m_grid->removeWidget(t);
        // A tile that has no tileShown property yet is shown by default.
        if (!t->property("tileShown").isValid())
            t->setProperty("tileShown", true);
        if (t->property("tileShown").toBool()) {
            shown << t;
            spans << t->span();
        } else {
            t->hide();
        }
    }
    // PackTiles returns one cell per shown tile in the same order, so shown, spans and cells line
    // up by index. The grid takes the cell as (row = y, column = x) and the span as (rows =
    // height, columns = width).
    const QList<QPoint> cells = PackTiles(spans, GroupRows);
    // Hidden tiles get no entry, so tileCell returns (-1, -1) for them.
    m_cells.clear();
    for (int i = 0; i < shown.size(); ++i) {
        m_grid->addWidget(shown[i], cells[i].y(), cells[i].x(), spans[i].height(), spans[i].width());
        m_cells.insert(shown[i]->objectName(), cells[i]);
        shown[i]->show();
    }
    // A grid keeps the columns and rows it ever had: only those the shown tiles use keep a cell's
    // size, or tiles hidden after an earlier layout would still widen the screen.
    int columns = 0, rows = 0;
    for (int i = 0; i < shown.size(); ++i) {
        columns = std::max(columns, cells[i].x() + spans[i].width());
        rows = std::max(rows, cells[i].y() + spans[i].height());
    }
    for (int c = 0; c < m_grid->columnCount(); ++c)
        m_grid->setColumnMinimumWidth(c, c < columns ? CellSize : 0);
    for (int r = 0; r < m_grid->rowCount(); ++r)
        m_grid->setRowMinimumHeight(r, r < rows ? CellSize : 0);
}

// Registering a name again replaces its detail. The control is moved into the detail host, hidden,
// but not into its layout; openDetail adds it there and shows it. The tabs are rebuilt because
// tabShown or the caption may have changed.
void TileControl::setDetail(const QString& name, const QString& caption, QWidget* control, bool tabShown) {
    m_details.insert(name, {caption, control, tabShown});
    if (control && control->parentWidget() != m_detailHost) {
        control->hide();
        control->setParent(m_detailHost);
    }
    rebuildTabs();
}

void TileControl::setDetailControl(const QString& name, QWidget* control) {
    // operator[] creates an entry when the name has none, with an empty caption and no tab.
    // Nothing is reparented or shown here and the tabs are not rebuilt; openDetail puts the
    // control in place the next time the detail opens.
    Detail& d = m_details[name];
    d.control = control;
}

// An unknown name gives a default Detail, so this returns null, detailCaption an empty string and
// detailTabShown false.
QWidget* TileControl::detailControl(const QString& name) const {
    return m_details.value(name).control;
}

QString TileControl::detailCaption(const QString& name) const {
    return m_details.value(name).caption;
}

bool TileControl::detailTabShown(const QString& name) const {
    return m_details.value(name).tabShown;
}

QStringList TileControl::detailTabs() const {
    QStringList tabs;
    for (int i = 0; i < m_detailTabs->count(); ++i)
        tabs << m_detailTabs->tabData(i).toString();
    return tabs;
}

// Removing and adding tabs emits currentChanged (adding to an empty bar selects index 0), so
// m_updatingTabs is held meanwhile to keep those changes from opening details. Tabs follow tile
// order and include only details whose name is also a tile's name and whose tabShown is set.
void TileControl::rebuildTabs() {
    m_updatingTabs = true;
    while (m_detailTabs->count() > 0)
        m_detailTabs->removeTab(0);
    for (const QString& name : m_order) {
        const auto it = m_details.constFind(name);
        if (it != m_details.constEnd() && it->tabShown)
            m_detailTabs->setTabData(m_detailTabs->addTab(it->caption), name);
    }
    m_updatingTabs = false;
}

// Unknown names are ignored.
void TileControl::openDetail(const QString& name) {
    if (!m_details.contains(name))
        return;
    const QString previous = m_open;
    // When switching from another detail, its control is hidden and it is reported closed first;
    // m_open is empty while onDetailClosed runs.
    if (previous != name && !previous.isEmpty()) {
        if (QWidget* old = m_details.value(previous).control)
            old->hide();
        m_open.clear();
        if (onDetailClosed)
            onDetailClosed(previous);
    }
    m_open = name;
    const Detail& d = m_details[name];
    m_detailCaption->setText(d.caption);
    // The current tab is set under m_updatingTabs so that currentChanged does not re-enter
    // openDetail. The bar stays hidden while it changes and is shown again only if this detail has
    // a tab.
    m_updatingTabs = true;
    m_detailTabs->setVisible(false);
    int tabIndex = -1;
    for (int i = 0; i < m_detailTabs->count(); ++i)
        if (m_detailTabs->tabData(i).toString() == name)
            tabIndex = i;
    if (tabIndex >= 0)
        m_detailTabs->setCurrentIndex(tabIndex);
    // The bar shows the tabs only while one of them is the open detail.
    m_detailTabs->setVisible(tabIndex >= 0);
    m_updatingTabs = false;
    m_stack->setCurrentWidget(m_detailPage);
    // onDetailOpened runs only when the detail changes: opening the detail that is already open
    // only shows its page and control again.
    if (previous != name && onDetailOpened)
        onDetailOpened(name);
    // The handler may have assigned the control (statistics) or taken another one out.
    if (QWidget* control = m_details.value(name).control) {
        if (control->parentWidget() != m_detailHost)
            control->setParent(m_detailHost);
        // The control is added to the host's layout only once; after that it is only shown or
        // hidden.
        if (m_detailLayout->indexOf(control) < 0)
            m_detailLayout->addWidget(control);
        control->show();
    }
}

// Does nothing when no detail is open. Otherwise m_open is cleared before the control is hidden,
// the tiles page returns, and onDetailClosed receives the name of the closed detail.
void TileControl::closeDetail() {
    if (m_open.isEmpty())
        return;
    const QString previous = std::exchange(m_open, QString());
    if (QWidget* control = m_details.value(previous).control)
        control->hide();
    m_stack->setCurrentWidget(m_tilesPage);
    if (onDetailClosed)
        onDetailClosed(previous);
}
