#pragma once

#include "platform/richtext/PageSetup.h"

#include <QWidget>
#include <memory>

class PageRuler;
class PageTextEdit;
class QGraphicsProxyWidget;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QPrinter;
class QSlider;
class QTextDocument;
class QTextEdit;

// A page-layout rich-text editor: the document is shown as pages of the page setup's paper size
// (A4 by default) with their margins, between a horizontal and a vertical ruler in pixels, with
// a zoom panel below. The mouse wheel scrolls, it never zooms. Prints and previews through Qt
// PrintSupport with the same paper and margins.
class PageLayoutEdit : public QWidget {
    Q_OBJECT
public:
    explicit PageLayoutEdit(QWidget* parent = nullptr);
    ~PageLayoutEdit() override;

    // The rich-text editor inside (what the document workspace writes into).
    QTextEdit* editor() const;
    QTextDocument* document() const;

    PageSetup pageSetup() const { return m_page; }
    void setPageSetup(const PageSetup& page);
    int pageCount() const;
    // The rectangle of page index (0-based) and its text area, in document pixels.
    QRectF pageRect(int index) const;
    QRectF textRect(int index) const;

    void setShowMargins(bool show);
    bool showMargins() const;

    int zoomPercent() const { return m_zoom; }
    void setZoomPercent(int percent); // 10 to 500

    // Line spacing in percent given to the paragraphs of a new or cleared document.
    void setDefaultLineSpacing(int percent);
    int defaultLineSpacing() const;
    // Empties the document; the page setup and default line spacing stay.
    void clear();

    PageRuler* horizontalRuler() const { return m_hRuler; }
    PageRuler* verticalRuler() const { return m_vRuler; }
    QGraphicsView* pageView() const { return m_view; }
    QSlider* zoomSlider() const { return m_zoomSlider; }

    // Prints the whole document on the printer with this editor's paper size and margins.
    void print(QPrinter* printer) const;
    // The dialogs behind the print, print preview and page setup commands.
    void printWithDialog();
    void printPreview();
    void pageSetupDialog();

signals:
    void zoomChanged(int percent);
    void pageSetupChanged();

private:
    void updateRulers();
    void ensureCursorVisible();
    void configurePrinter(QPrinter* printer) const;

    PageSetup m_page;
    int m_zoom = 100;
    PageTextEdit* m_edit = nullptr;
    QGraphicsScene* m_scene = nullptr;
    QGraphicsView* m_view = nullptr;
    QGraphicsProxyWidget* m_proxy = nullptr;
    PageRuler* m_hRuler = nullptr;
    PageRuler* m_vRuler = nullptr;
    QSlider* m_zoomSlider = nullptr;
    QLabel* m_zoomLabel = nullptr;
    std::unique_ptr<QPrinter> m_printer;
};
