/*
 * Makes a QTextEdit behave as a stack of fixed-size pages. setPageLayout stores the size and
 * margins, and applyPageLayout writes the margins into the root frame and the size into the
 * document. fitHeight then sizes the widget to all pages and emits pagesChanged.
 * keepDocumentSettings runs on every content change to restore the layout and the default line
 * spacing, with m_applying keeping the widget's own edits from re-entering it.
 */
#include "platform/richedit/PageTextEdit.h"

#include "platform/richtext/PictureObjectHandler.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QWheelEvent>
#include <cmath>

PageTextEdit::PageTextEdit(QWidget* parent) : QTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(0, 0, 0, 0);
    // The document keeps the page width whatever the widget does.
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    PictureObjectHandler::install(document());
    connect(document(), &QTextDocument::contentsChanged, this, &PageTextEdit::keepDocumentSettings);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &PageTextEdit::fitHeight);
}

void PageTextEdit::setPageLayout(const QSizeF& pageSize, const QMarginsF& margins) {
    m_pageSize = pageSize;
    m_margins = margins;
    // The wrap width is the whole page width rounded up (793.7 px for A4 becomes 794); the margins
    // come from the root frame instead.
    setLineWrapColumnOrWidth(int(std::ceil(pageSize.width())));
    applyPageLayout();
}

int PageTextEdit::pageCount() const {
    // Never below 1, so an empty document still shows one page.
    return std::max(1, document()->pageCount());
}

void PageTextEdit::setShowMargins(bool show) {
    m_showMargins = show;
    viewport()->update();
}

void PageTextEdit::setDefaultLineSpacing(int percent) {
    m_lineSpacing = percent;
    keepDocumentSettings();
}

void PageTextEdit::applyPageLayout() {
    if (m_pageSize.isEmpty())
        return;
    // Set while the frame and page size change, so keepDocumentSettings ignores any content change
    // these edits cause.
    m_applying = true;
    QTextFrameFormat frame = document()->rootFrame()->frameFormat();
    frame.setLeftMargin(m_margins.left());
    frame.setTopMargin(m_margins.top());
    frame.setRightMargin(m_margins.right());
    frame.setBottomMargin(m_margins.bottom());
    document()->rootFrame()->setFrameFormat(frame);
    // QTextEdit lays out with an unlimited page height; a real height makes the layout paginate.
    document()->setPageSize(m_pageSize);
    m_applying = false;
    // Pagination may change after the new frame and page size, so the widget height is fitted
    // again.
    fitHeight();
    viewport()->update();
}

// Clearing the editor gives the document a fresh root frame and an unformatted first paragraph;
// the page margins and the default line spacing come back here.
void PageTextEdit::keepDocumentSettings() {
    if (m_applying || m_pageSize.isEmpty())
        return;
    const QTextFrameFormat frame = document()->rootFrame()->frameFormat();
    if (frame.leftMargin() != m_margins.left() || frame.topMargin() != m_margins.top() ||
        frame.rightMargin() != m_margins.right() || frame.bottomMargin() != m_margins.bottom() ||
        document()->pageSize() != m_pageSize)
        applyPageLayout();
    // Only an empty document whose first paragraph has no line height is touched, so spacing
    // chosen by the user is kept; with 150 the paragraph gets 150% proportional height.
    if (document()->isEmpty() && !document()->begin().blockFormat().hasProperty(QTextFormat::LineHeight)) {
        m_applying = true;
        QTextBlockFormat format;
        format.setLineHeight(m_lineSpacing, QTextBlockFormat::ProportionalHeight);
        QTextCursor(document()).mergeBlockFormat(format);
        m_applying = false;
    }
}

void PageTextEdit::fitHeight() {
    if (m_pageSize.isEmpty())
        return;
    // Example: two A4 pages give 794 by 2246 (2 × 1122.52 rounded up); the size is set and the
    // signal sent only when it changes.
    const QSize wanted(int(std::ceil(m_pageSize.width())), int(std::ceil(m_pageSize.height() * pageCount())));
    if (size() != wanted) {
        setFixedSize(wanted);
        emit pagesChanged();
    }
}

void PageTextEdit::paintEvent(QPaintEvent* event) {
    QTextEdit::paintEvent(event);
    if (m_pageSize.isEmpty())
        return;
    QPainter p(viewport());
    // Paints in document coordinates, matching the text that QTextEdit drew.
    p.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    const double h = m_pageSize.height();
    for (int page = 0; page < pageCount(); ++page) {
        const QRectF sheet(0, page * h, m_pageSize.width(), h);
        if (m_showMargins) {
            p.setPen(QPen(QColor(170, 170, 170), 0, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(
                sheet.adjusted(m_margins.left(), m_margins.top(), -m_margins.right(), -m_margins.bottom()));
        }
        // A 4-pixel band centred on each boundary between pages marks the break; the first page
        // has none above it.
        if (page > 0)
            p.fillRect(QRectF(0, sheet.top() - 2, sheet.width(), 4), QColor(128, 128, 128));
    }
}

void PageTextEdit::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    // Restores the paged layout when a resize left the document with a different page size.
    if (!m_pageSize.isEmpty() && document()->pageSize() != m_pageSize)
        applyPageLayout();
}

void PageTextEdit::wheelEvent(QWheelEvent* event) {
    // No zooming with the wheel; the page view around the editor scrolls.
    event->ignore();
}
