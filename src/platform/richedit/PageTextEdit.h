#pragma once

#include <QMarginsF>
#include <QSizeF>
#include <QTextEdit>

// The rich-text editor of a page-layout view: its document is laid out in pages of a fixed size
// with the page margins as the root frame's margins (Qt's text layout repeats the top and bottom
// margin on every page), and the widget is exactly as tall as all pages, so the surrounding view
// scrolls and zooms it. Draws the page breaks and, when asked, each page's margin rectangle.
class PageTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit PageTextEdit(QWidget* parent = nullptr);

    // Page size and margins in pixels (96 per inch).
    void setPageLayout(const QSizeF& pageSize, const QMarginsF& margins);
    QSizeF pageSize() const { return m_pageSize; }
    QMarginsF pageMargins() const { return m_margins; }
    int pageCount() const;

    void setShowMargins(bool show);
    bool showMargins() const { return m_showMargins; }

    // Paragraph line spacing (percent) given to the paragraph of an empty document.
    void setDefaultLineSpacing(int percent);
    int defaultLineSpacing() const { return m_lineSpacing; }

signals:
    void pagesChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void applyPageLayout();
    void keepDocumentSettings();
    void fitHeight();

    QSizeF m_pageSize;
    QMarginsF m_margins;
    bool m_showMargins = true;
    int m_lineSpacing = 150;
    bool m_applying = false;
};
