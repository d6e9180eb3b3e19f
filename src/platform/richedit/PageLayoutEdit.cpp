/*
 * Shows a PageTextEdit as a page column inside a QGraphicsScene, zoomed through the view's
 * transform, with rulers, a unit corner button and a zoom slider around it. The millimetre page
 * setup drives both the editor's pixel layout and the printer's page layout. Scrolling, scroll
 * ranges, page-count changes, zooming and new setups all lead to updateRulers, which maps the
 * first page's origin into each ruler's own coordinates. Printing clones the document and lays the
 * clone out on the printer's paint rectangle, leaving the editor untouched.
 */
#include "platform/richedit/PageLayoutEdit.h"

#include "platform/richedit/PageRuler.h"
#include "platform/richedit/PageTextEdit.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QSlider>
#include <QTextDocument>
#include <QTextFrame>
#include <QToolButton>

namespace {
constexpr double PageGap = 20; // grey border around the page column, scene pixels
}

// The one printer is reused by every dialog, so settings other than the page layout, which
// configurePrinter rewrites each time, carry over between calls.
PageLayoutEdit::PageLayoutEdit(QWidget* parent) : QWidget(parent), m_printer(std::make_unique<QPrinter>()) {
    m_edit = new PageTextEdit;
    m_scene = new QGraphicsScene(this);
    m_scene->setBackgroundBrush(QColor(160, 160, 160));
    // The proxy item carries the editor into the scene; from here on the editor's geometry is read
    // through the proxy.
    m_proxy = m_scene->addWidget(m_edit);
    m_proxy->setPos(0, 0);
    m_view = new QGraphicsView(m_scene, this);
    // With this alignment the page column stays centred horizontally and pinned to the top
    // whenever it is smaller than the view.
    m_view->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_view->setFrameShape(QFrame::NoFrame);
    // Keys reach the editor through the view and the scene's focus item.
    setFocusProxy(m_view);
    m_scene->setFocusItem(m_proxy);

    m_hRuler = new PageRuler(Qt::Horizontal, this);
    m_vRuler = new PageRuler(Qt::Vertical, this);
    auto* corner = new QToolButton(this); // the rulers' corner, as in page-layout editors
    corner->setText(QStringLiteral("px"));
    corner->setAutoRaise(true);
    corner->setFixedSize(22, 22);
    corner->setToolTip(tr("标尺单位：像素"));

    m_zoomSlider = new QSlider(Qt::Horizontal, this);
    // The range equals the clamp in setZoomPercent, so slider and zoom never disagree.
    m_zoomSlider->setRange(10, 500);
    m_zoomSlider->setValue(m_zoom);
    m_zoomSlider->setFixedWidth(160);
    m_zoomLabel = new QLabel(this);
    auto* zoomBar = new QHBoxLayout;
    zoomBar->setContentsMargins(4, 2, 4, 2);
    zoomBar->addStretch();
    zoomBar->addWidget(new QLabel(tr("缩放"), this));
    zoomBar->addWidget(m_zoomSlider);
    zoomBar->addWidget(m_zoomLabel);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(corner, 0, 0);
    grid->addWidget(m_hRuler, 0, 1);
    grid->addWidget(m_vRuler, 1, 0);
    grid->addWidget(m_view, 1, 1);
    grid->addLayout(zoomBar, 2, 0, 1, 2);

    // Slider and setZoomPercent call each other; setZoomPercent sets the slider only when it
    // differs, which ends the loop.
    connect(m_zoomSlider, &QSlider::valueChanged, this, &PageLayoutEdit::setZoomPercent);
    // Rulers follow both scrolling and changes of the scroll range, such as after zooming or when
    // pages are added.
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &PageLayoutEdit::updateRulers);
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, &PageLayoutEdit::updateRulers);
    connect(m_view->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &PageLayoutEdit::updateRulers);
    connect(m_view->verticalScrollBar(), &QScrollBar::rangeChanged, this, &PageLayoutEdit::updateRulers);
    connect(m_edit, &PageTextEdit::pagesChanged, this, [this] {
        // More pages grow the proxy; the scene rectangle follows with a PageGap border so the view
        // can scroll down to the last page.
        m_scene->setSceneRect(m_proxy->geometry().adjusted(-PageGap, -PageGap, PageGap, PageGap));
        updateRulers();
    });
    connect(m_edit, &QTextEdit::cursorPositionChanged, this, &PageLayoutEdit::ensureCursorVisible);

    // Needs the editor, proxy, view and rulers already built, hence it runs only after all of
    // them.
    setPageSetup(m_page);
    setZoomPercent(100);
    m_edit->setDefaultLineSpacing(150);
}

PageLayoutEdit::~PageLayoutEdit() {
    // The scene goes first among the children and takes the editor with it; the scroll bars and
    // the editor must not call back into this half-destroyed widget meanwhile.
    m_view->horizontalScrollBar()->disconnect(this);
    m_view->verticalScrollBar()->disconnect(this);
    m_edit->disconnect(this);
}

QTextEdit* PageLayoutEdit::editor() const {
    return m_edit;
}

QTextDocument* PageLayoutEdit::document() const {
    return m_edit->document();
}

void PageLayoutEdit::setPageSetup(const PageSetup& page) {
    m_page = page;
    m_edit->setPageLayout(page.paperSizePixels(), page.marginsPixels());
    // Recomputed here as on pagesChanged, since new paper or margins can change the proxy's
    // geometry.
    m_scene->setSceneRect(m_proxy->geometry().adjusted(-PageGap, -PageGap, PageGap, PageGap));
    updateRulers();
    emit pageSetupChanged();
}

int PageLayoutEdit::pageCount() const {
    return m_edit->pageCount();
}

QRectF PageLayoutEdit::pageRect(int index) const {
    const QSizeF size = m_page.paperSizePixels();
    // Pages stack with no gap in editor pixels: with paper 1000 pixels high, index 2 spans y 2000
    // to 3000.
    return {0, index * size.height(), size.width(), size.height()};
}

QRectF PageLayoutEdit::textRect(int index) const {
    return pageRect(index).marginsRemoved(m_page.marginsPixels());
}

void PageLayoutEdit::setShowMargins(bool show) {
    m_edit->setShowMargins(show);
}

bool PageLayoutEdit::showMargins() const {
    return m_edit->showMargins();
}

void PageLayoutEdit::setZoomPercent(int percent) {
    // Example: 5 becomes 10 and 800 becomes 500. The transform and label are reapplied even
    // without a change, but zoomChanged fires only on a real one.
    percent = std::clamp(percent, 10, 500);
    const bool changed = percent != m_zoom;
    m_zoom = percent;
    // The transform scales the whole scene, editor included, so the document keeps its own pixel
    // layout at every zoom.
    m_view->setTransform(QTransform::fromScale(percent / 100.0, percent / 100.0));
    m_zoomLabel->setText(QStringLiteral("%1%").arg(percent));
    if (m_zoomSlider->value() != percent)
        m_zoomSlider->setValue(percent);
    updateRulers();
    if (changed)
        emit zoomChanged(percent);
}

void PageLayoutEdit::setDefaultLineSpacing(int percent) {
    m_edit->setDefaultLineSpacing(percent);
}

int PageLayoutEdit::defaultLineSpacing() const {
    return m_edit->defaultLineSpacing();
}

void PageLayoutEdit::clear() {
    m_edit->clear();
}

void PageLayoutEdit::updateRulers() {
    // Document pixel 0 of the first page, in ruler coordinates.
    const QPoint origin = m_view->mapFromScene(m_proxy->pos());
    // Adding the view's offset and subtracting the ruler's position turns view pixels into ruler
    // pixels: origin 40 in a view at x 22, with the ruler also at x 22, gives 40.
    const QPoint viewOffset = m_view->mapTo(this, QPoint(0, 0));
    const double zoom = m_zoom / 100.0;
    const QMarginsF margins = m_page.marginsPixels();
    const QSizeF paper = m_page.paperSizePixels();
    // Pages stack vertically, so the horizontal ruler is told of one page and the vertical ruler
    // of all of them.
    m_hRuler->setGeometryOfPages(origin.x() + viewOffset.x() - m_hRuler->x(), zoom, paper.width(),
                                 margins.left(), margins.right(), 1);
    m_vRuler->setGeometryOfPages(origin.y() + viewOffset.y() - m_vRuler->y(), zoom, paper.height(),
                                 margins.top(), margins.bottom(), pageCount());
}

void PageLayoutEdit::ensureCursorVisible() {
    // cursorRect is in editor coordinates; the proxy maps it into the scene coordinates
    // ensureVisible expects, with a 20-pixel margin around the caret.
    const QRectF caret = m_proxy->mapRectToScene(QRectF(m_edit->cursorRect()));
    m_view->ensureVisible(caret, 20, 20);
}

void PageLayoutEdit::configurePrinter(QPrinter* printer) const {
    // Always portrait with the setup's own width and height, so a wide page is expressed by its
    // paper size rather than by an orientation.
    printer->setPageLayout(
        QPageLayout(QPageSize(QSizeF(m_page.paperWidthMm, m_page.paperHeightMm), QPageSize::Millimeter),
                    QPageLayout::Portrait, m_page.marginsMm(), QPageLayout::Millimeter));
}

void PageLayoutEdit::print(QPrinter* printer) const {
    configurePrinter(printer);
    // The printer keeps the margins; the copy lays out only the text area on each sheet.
    std::unique_ptr<QTextDocument> copy(document()->clone());
    QTextFrameFormat frame = copy->rootFrame()->frameFormat();
    frame.setMargin(0);
    copy->rootFrame()->setFrameFormat(frame);
    // paintRect is the sheet less the printer's margins, in millimetres; converted to pixels it
    // becomes the clone's page size, so each clone page fills one text area.
    const QRectF body = printer->pageLayout().paintRect(QPageLayout::Millimeter);
    copy->setPageSize(QSizeF(PageSetup::mmToPixels(body.width()), PageSetup::mmToPixels(body.height())));
    copy->print(printer);
}

void PageLayoutEdit::printWithDialog() {
    configurePrinter(m_printer.get());
    QPrintDialog dialog(m_printer.get(), this);
    if (dialog.exec() == QDialog::Accepted)
        print(m_printer.get());
}

void PageLayoutEdit::printPreview() {
    configurePrinter(m_printer.get());
    QPrintPreviewDialog dialog(m_printer.get(), this);
    // The preview asks for pages through paintRequested whenever it redraws; each request runs
    // print, which reapplies this page setup to the preview's printer.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* printer) { print(printer); });
    dialog.exec();
}

void PageLayoutEdit::pageSetupDialog() {
    configurePrinter(m_printer.get());
    QPageSetupDialog dialog(m_printer.get(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog's choices are read back from the printer: the full paper rectangle and the
    // margins, in millimetres, form a new PageSetup that setPageSetup applies and announces.
    const QPageLayout layout = m_printer->pageLayout();
    const QSizeF paper = layout.fullRect(QPageLayout::Millimeter).size();
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    PageSetup page;
    page.paperWidthMm = paper.width();
    page.paperHeightMm = paper.height();
    page.leftMm = margins.left();
    page.topMm = margins.top();
    page.rightMm = margins.right();
    page.bottomMm = margins.bottom();
    setPageSetup(page);
}
