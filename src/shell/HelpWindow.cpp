#include "shell/HelpWindow.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

HelpWindow::HelpWindow(const QString& file, QWidget* parent) : QTextBrowser(parent) {
    setObjectName(QStringLiteral("helpWindow"));
    setWindowFlag(Qt::Window);
    setWindowTitle(Caption);
    // Addresses outside the help go to the desktop; the help's own sections open here.
    setOpenExternalLinks(true);
    // The text wraps and the pictures are fitted to the width: what the page's CSS margins add
    // beyond it is empty and would only show a sideways scroll bar.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Each page loaded gets its pictures laid out once: fresh from its file it is unmodified,
    // afterwards it is not.
    connect(this, &QTextBrowser::sourceChanged, this, [this] {
        if (document()->isModified())
            return;
        m_fittedWidth = -1;
        separatePictures();
        fitPictures();
    });
    const QRect room = QGuiApplication::primaryScreen()
                           ? QGuiApplication::primaryScreen()->availableGeometry()
                           : QRect(0, 0, 1280, 800);
    resize(qMin(1040, room.width() * 9 / 10), room.height() * 85 / 100);
    setSource(QUrl::fromLocalFile(file));
}

// The browser hands over the file's bytes, or the image it already decoded for the page.
QImage HelpWindow::picture(const QString& name) const {
    const QVariant resource = document()->resource(QTextDocument::ImageResource, QUrl(name));
    switch (resource.typeId()) {
    case QMetaType::QImage:
        return resource.value<QImage>();
    case QMetaType::QPixmap:
        return resource.value<QPixmap>().toImage();
    default:
        return QImage::fromData(resource.toByteArray());
    }
}

// A section of the page shown: the browser's own jump lands at the end of this page (Qt 6.4), so
// the heading is brought to the top here.
void HelpWindow::doSetSource(const QUrl& name, QTextDocument::ResourceType type) {
    const bool samePage = name.path().isEmpty() ||
                          name.adjusted(QUrl::RemoveFragment) == source().adjusted(QUrl::RemoveFragment);
    if (name.hasFragment() && samePage && document()->isModified() && scrollToSection(name.fragment()))
        return;
    QTextBrowser::doSetSource(name, type);
}

bool HelpWindow::scrollToSection(const QString& anchor) {
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(anchor)) {
                verticalScrollBar()->setValue(
                    qRound(document()->documentLayout()->blockBoundingRect(block).top()));
                return true;
            }
    return false;
}

void HelpWindow::resizeEvent(QResizeEvent* event) {
    QTextBrowser::resizeEvent(event);
    fitPictures();
}

namespace {
struct Picture {
    int position;
    int length; // the same picture twice in a row is one fragment
    QTextImageFormat format;
};

QList<Picture> picturesOf(const QTextDocument& document) {
    QList<Picture> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (const QTextFragment fragment = it.fragment(); fragment.charFormat().isImageFormat())
                pictures.append(
                    {fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
    return pictures;
}
} // namespace

// A picture written after a paragraph joins its last line, which then takes the picture's height
// (times the page's line spacing): each picture starts a block of its own, single-spaced.
void HelpWindow::separatePictures() {
    const QList<Picture> pictures = picturesOf(*document());
    for (auto p = pictures.crbegin(); p != pictures.crend(); ++p) {
        QTextCursor cursor(document());
        cursor.setPosition(p->position);
        if (!cursor.atBlockStart())
            cursor.insertBlock();
        QTextBlockFormat single;
        single.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
        cursor.mergeBlockFormat(single);
    }
}

// The screenshots are as wide as a whole screen: shown at their own size a pupil would scroll
// sideways through every one of them.
void HelpWindow::fitPictures() {
    const int width = viewport()->width();
    if (width <= 0 || width == m_fittedWidth)
        return;
    m_fittedWidth = width;
    for (Picture& p : picturesOf(*document())) {
        const QImage image = picture(p.format.name());
        if (image.isNull())
            continue;
        // The page's margins are the same on both sides of its blocks.
        const QTextBlock block = document()->findBlock(p.position);
        const qreal left =
            document()->documentLayout()->blockBoundingRect(block).x() + block.blockFormat().leftMargin();
        const qreal room = width - 2 * left - 4;
        if (room <= 0)
            continue;
        const qreal shown = qMin<qreal>(image.width(), room);
        p.format.setWidth(shown);
        p.format.setHeight(shown * image.height() / image.width());
        QTextCursor cursor(document());
        cursor.setPosition(p.position);
        cursor.setPosition(p.position + p.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(p.format);
    }
    // Laid out to the end at once: a link followed before the lazy layout caught up would jump
    // by the pictures' old heights.
    document()->documentLayout()->blockBoundingRect(document()->lastBlock());
}
