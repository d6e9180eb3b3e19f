#include "shell/HelpWindow.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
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
    connect(this, &QTextBrowser::sourceChanged, this, [this] {
        m_fittedWidth = -1;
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

void HelpWindow::resizeEvent(QResizeEvent* event) {
    QTextBrowser::resizeEvent(event);
    fitPictures();
}

// The screenshots are as wide as a whole screen: shown at their own size a pupil would scroll
// sideways through every one of them.
void HelpWindow::fitPictures() {
    const int room = viewport()->width() - 2 * int(document()->documentMargin()) - 8;
    if (room <= 0 || room == m_fittedWidth)
        return;
    m_fittedWidth = room;
    struct Picture {
        int position;
        int length; // the same picture twice in a row is one fragment
        QTextImageFormat format;
    };
    QList<Picture> pictures;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (const QTextFragment fragment = it.fragment(); fragment.charFormat().isImageFormat())
                pictures.append(
                    {fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
    for (Picture& p : pictures) {
        const QImage image = picture(p.format.name());
        if (image.isNull())
            continue;
        const qreal width = qMin<qreal>(image.width(), room);
        p.format.setWidth(width);
        p.format.setHeight(width * image.height() / image.width());
        QTextCursor cursor(document());
        cursor.setPosition(p.position);
        cursor.setPosition(p.position + p.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(p.format);
    }
}
