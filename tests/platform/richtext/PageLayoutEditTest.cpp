/*
 * Exercises PageLayoutEdit, a paged rich-text editor shown in a graphics view with rulers and a
 * zoom slider. Each test gets a fresh 900×700 editor, shown and exposed before the test body, so
 * geometry and layout are real. Text comes from the type helper or from simulated keys. The checks
 * cover the A4 page and its margins converted from millimetres at 96 pixels per inch, page
 * breaking, default line spacing, page setup changes, zoom that scales only the view, Ctrl+wheel,
 * caret scrolling, printing and print preview.
 */
#include "SampleDocument.h"
#include "common/TestSupport.h"

#include "platform/richedit/PageLayoutEdit.h"
#include "platform/richedit/PageRuler.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QGraphicsView>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

class PageLayoutEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        edit.resize(900, 700);
        edit.show();
        // Waiting for exposure means sizes and layout are settled before any test measures them.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    }
    // Each line is followed by insertBlock, so n lines leave n+1 blocks, the last one empty. The
    // cursor starts at End, so repeated calls append after existing text.
    void type(int lines) {
        QTextCursor c(edit.document());
        c.movePosition(QTextCursor::End);
        for (int i = 0; i < lines; ++i) {
            c.insertText(QStringLiteral("第%1行：一些题目文字").arg(i));
            c.insertBlock();
        }
    }
    PageLayoutEdit edit;
};

TEST_F(PageLayoutEditTest, LaysOutA4PagesWithTheWorkspaceMargins) {
    const PageSetup page = edit.pageSetup();
    EXPECT_EQ(page.paperWidthMm, 210);
    EXPECT_EQ(page.paperHeightMm, 297);
    EXPECT_EQ(page.leftMm, 15);
    EXPECT_EQ(page.topMm, 15);
    EXPECT_EQ(page.rightMm, 10);
    EXPECT_EQ(page.bottomMm, 10);

    QTextDocument* doc = edit.document();
    // At 96 pixels per inch, 210 mm / 25.4 × 96 = 793.7 px and 297 mm gives 1122.5 px.
    EXPECT_NEAR(doc->pageSize().width(), 793.7, 0.1);
    EXPECT_NEAR(doc->pageSize().height(), 1122.5, 0.1);
    const QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    // 15 mm is 56.69 px and 10 mm is 37.8 px at the same 96 pixels per inch.
    EXPECT_NEAR(frame.leftMargin(), 56.69, 0.01);
    EXPECT_NEAR(frame.topMargin(), 56.69, 0.01);
    EXPECT_NEAR(frame.rightMargin(), 37.8, 0.01);
    EXPECT_NEAR(frame.bottomMargin(), 37.8, 0.01);

    // Text starts inside the margins.
    type(1);
    // The first block's rectangle shows where text begins on the page, which is offset by the root
    // frame margins.
    const QRectF first = doc->documentLayout()->blockBoundingRect(doc->begin());
    EXPECT_NEAR(first.left(), frame.leftMargin(), 0.5);
    EXPECT_NEAR(first.top(), frame.topMargin(), 0.5);
    // The usable width is the page minus both side margins: 793.7 − 56.69 − 37.8 ≈ 699.2 px.
    EXPECT_NEAR(first.width(), 793.7 - 56.69 - 37.8, 1.0);
}

TEST_F(PageLayoutEditTest, MoreTextMakesMorePagesAndEachStartsBelowItsTopMargin) {
    EXPECT_EQ(edit.pageCount(), 1);
    type(120);
    ASSERT_GE(edit.pageCount(), 2);
    QTextDocument* doc = edit.document();
    const double pageHeight = doc->pageSize().height();
    // ceil is needed because the page height is fractional; for example, two pages of 1122.5 px
    // give an editor 2245 px tall.
    EXPECT_EQ(edit.editor()->height(), int(std::ceil(pageHeight * edit.pageCount())))
        << "the editor is exactly as tall as its pages";
    // No line crosses into the bottom or top margin of a page.
    const QMarginsF margins = edit.pageSetup().marginsPixels();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QRectF r = doc->documentLayout()->blockBoundingRect(b);
        // A block of zero height has no line to place, so it is skipped.
        if (r.height() == 0)
            continue;
        // Integer division of the block top by the page height gives its page; for example, a top
        // of 1200 px falls on page 1.
        const int pageIndex = int(r.top() / pageHeight);
        // The 0.5 px tolerance absorbs rounding at the top margin.
        EXPECT_GE(r.top() + 0.5, pageIndex * pageHeight + margins.top()) << b.text().toStdString();
        EXPECT_LE(r.top(), (pageIndex + 1) * pageHeight - margins.bottom()) << b.text().toStdString();
    }
    // Clearing keeps the page layout and gives the 150 % line spacing again.
    edit.editor()->clear();
    EXPECT_EQ(edit.pageCount(), 1);
    EXPECT_NEAR(doc->rootFrame()->frameFormat().leftMargin(), 56.69, 0.01);
    EXPECT_GT(doc->pageSize().height(), 0);
    EXPECT_EQ(doc->begin().blockFormat().lineHeightType(), QTextBlockFormat::ProportionalHeight);
    EXPECT_EQ(doc->begin().blockFormat().lineHeight(), 150);
}

TEST_F(PageLayoutEditTest, NewParagraphsUseTheDefaultLineSpacing) {
    // Typing through key events covers the path where Return creates the new block, rather than
    // the cursor API.
    QTest::keyClicks(edit.editor(), QStringLiteral("abc"));
    QTest::keyClick(edit.editor(), Qt::Key_Return);
    QTest::keyClicks(edit.editor(), QStringLiteral("def"));
    ASSERT_EQ(edit.document()->blockCount(), 2);
    for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next())
        EXPECT_EQ(b.blockFormat().lineHeight(), 150);
    edit.setDefaultLineSpacing(200);
    // The new default is checked on the single block that clear leaves.
    edit.clear();
    EXPECT_EQ(edit.document()->begin().blockFormat().lineHeight(), 200);
}

TEST_F(PageLayoutEditTest, ChangingPageSetupChangesLayoutAndRulers) {
    PageSetup page;
    page.leftMm = 25;
    page.rightMm = 25;
    edit.setPageSetup(page);
    EXPECT_NEAR(edit.document()->rootFrame()->frameFormat().leftMargin(), PageSetup::mmToPixels(25), 0.01);
    // 210 − 25 − 25 = 160 mm of text width.
    EXPECT_NEAR(edit.textRect(0).width(), PageSetup::mmToPixels(160), 0.01);
    // The second page's text starts one page height plus the 15 mm top margin below the scene top,
    // so the pages stack with no gap.
    EXPECT_NEAR(edit.textRect(1).top(), PageSetup::mmToPixels(297 + 15), 0.01);
}

TEST_F(PageLayoutEditTest, ZoomScalesTheViewAndTheRulersButNotTheDocument) {
    type(5);
    const QSizeF pageSize = edit.document()->pageSize();
    const QFont before = edit.document()->defaultFont();
    // The spy must see exactly one zoomChanged for one change of zoom.
    QSignalSpy zoomed(&edit, &PageLayoutEdit::zoomChanged);
    edit.setZoomPercent(200);
    EXPECT_EQ(edit.zoomPercent(), 200);
    EXPECT_EQ(zoomed.count(), 1);
    // m11 is the view's horizontal scale factor.
    EXPECT_DOUBLE_EQ(edit.pageView()->transform().m11(), 2.0);
    EXPECT_EQ(edit.zoomSlider()->value(), 200);
    EXPECT_DOUBLE_EQ(edit.horizontalRuler()->zoom(), 2.0);
    EXPECT_DOUBLE_EQ(edit.verticalRuler()->zoom(), 2.0);
    EXPECT_EQ(edit.document()->pageSize(), pageSize) << "zoom does not change the layout";
    EXPECT_EQ(edit.document()->defaultFont(), before);

    // The ruler's page start follows the page on screen.
    const QPoint pageLeft = edit.pageView()->mapFromScene(QPointF(0, 0));
    const double onScreen = edit.pageView()->mapTo(&edit, pageLeft).x() - edit.horizontalRuler()->x();
    EXPECT_NEAR(edit.horizontalRuler()->toRuler(0), onScreen, 1.0);
    // The left margin at scene x 56.69, which is 113.38 px on screen at 200 %, must line up with
    // the ruler too.
    const double marginOnScreen =
        edit.pageView()->mapTo(&edit, edit.pageView()->mapFromScene(QPointF(56.69, 0))).x() -
        edit.horizontalRuler()->x();
    EXPECT_NEAR(edit.horizontalRuler()->toRuler(56.69), marginOnScreen, 1.5);

    // Moving the slider drives the zoom as well.
    edit.zoomSlider()->setValue(50);
    EXPECT_EQ(edit.zoomPercent(), 50);
    edit.setZoomPercent(1000);
    // 1000 % is clamped to the 500 % upper bound.
    EXPECT_EQ(edit.zoomPercent(), 500);
}

TEST_F(PageLayoutEditTest, CtrlWheelDoesNotZoom) {
    type(60);
    edit.editor()->setFocus();
    const QFont before = edit.document()->defaultFont();
    const QPoint at = edit.editor()->viewport()->rect().center();
    // An angle delta of (0, 120) is one notch of a standard wheel.
    QWheelEvent wheel(at, edit.editor()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    // The event goes straight to the viewport, where QTextEdit handles wheel input.
    QApplication::sendEvent(edit.editor()->viewport(), &wheel);
    EXPECT_EQ(edit.zoomPercent(), 100);
    EXPECT_EQ(edit.document()->defaultFont(), before);

    edit.editor()->setReadOnly(true); // QTextEdit zooms read-only text with Ctrl+wheel
    // The same event is sent again, now on the read-only path.
    QApplication::sendEvent(edit.editor()->viewport(), &wheel);
    EXPECT_EQ(edit.document()->defaultFont(), before);
}

TEST_F(PageLayoutEditTest, TypingAtTheEndScrollsTheCaretIntoView) {
    edit.editor()->setFocus();
    QTextCursor c(edit.document());
    type(200);
    // The cursor was created before type ran, so it is moved to End only afterwards, to land after
    // the 200 lines.
    c.movePosition(QTextCursor::End);
    edit.editor()->setTextCursor(c);
    QTest::keyClicks(edit.editor(), QStringLiteral("end"));
    // A value above 1000 means the view has scrolled well past the first page.
    EXPECT_GT(edit.pageView()->verticalScrollBar()->value(), 1000);
    // cursorRect is treated as scene coordinates here, so the check relies on the editor's
    // coordinates matching the scene's.
    const QRectF caret = edit.pageView()->mapFromScene(QRectF(edit.editor()->cursorRect())).boundingRect();
    EXPECT_TRUE(edit.pageView()->viewport()->rect().intersects(caret.toRect()));
}

TEST_F(PageLayoutEditTest, PrintsToPdfWithTheMargins) {
    type(120);
    // A picture is appended so that printing also handles an image.
    SampleDocument::AppendPicture(*edit.document(), QStringLiteral("p"),
                                  SampleDocument::Picture(200, 100, Qt::white));
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
    edit.print(&printer);
    // The margins are read from the printer after print, so they show the page layout that print
    // set.
    const QMarginsF margins = printer.pageLayout().margins(QPageLayout::Millimeter);
    EXPECT_NEAR(margins.left(), 15, 0.01);
    EXPECT_NEAR(margins.top(), 15, 0.01);
    EXPECT_NEAR(margins.right(), 10, 0.01);
    EXPECT_NEAR(margins.bottom(), 10, 0.01);
    EXPECT_NEAR(printer.pageLayout().fullRect(QPageLayout::Millimeter).width(), 210, 0.1);
    QFile pdf(printer.outputFileName());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Requiring a newline, CR or space after "/Type /Page" counts page objects but not the "/Type
    // /Pages" tree node.
    EXPECT_GE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 2);
    // The editor's own document keeps its page margins.
    EXPECT_NEAR(edit.document()->rootFrame()->frameFormat().leftMargin(), 56.69, 0.01);
}

} // namespace

namespace {

TEST_F(PageLayoutEditTest, ClickingOnThePageAndTypingWritesIntoTheDocument) {
    // At 150 % the click position has to be mapped through a scaled view.
    edit.setZoomPercent(150);
    const QPointF inText = edit.textRect(0).topLeft() + QPointF(5, 5);
    const QPoint at = edit.pageView()->mapFromScene(inText);
    // The window must be active before clicks and keys give focus and deliver input.
    edit.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    QTest::mouseClick(edit.pageView()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // Keys go to whichever widget has focus after the click, which proves that the click focused
    // the document's editor.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
    EXPECT_EQ(edit.document()->toPlainText(), QStringLiteral("abc"));

    // Focusing the whole editor (as a workspace does) also types into the document.
    edit.clearFocus();
    // Focus is taken away first, so setFocus on the outer widget must hand it on to the editor.
    edit.setFocus();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("d"));
    EXPECT_EQ(edit.document()->toPlainText(), QStringLiteral("abcd"));
}

TEST_F(PageLayoutEditTest, PrintPreviewShowsThePages) {
    type(120);
    int pages = 0;
    // The callback receives the modal dialog. If the dialog holds no preview widget, pages stays 0
    // and the check fails.
    WhenModalOpens([&](QWidget* dialog) {
        if (auto* preview = dialog->findChild<QPrintPreviewWidget*>())
            pages = preview->pageCount();
        dialog->close();
    });
    // printPreview blocks until the callback has closed the dialog.
    edit.printPreview();
    EXPECT_EQ(pages, edit.pageCount());
}

} // namespace
