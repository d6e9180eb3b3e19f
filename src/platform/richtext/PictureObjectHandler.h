#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QTextObjectInterface>

class QTextDocument;

// Lays out and draws the pictures of a document in place of Qt's own image handler, which decodes
// a picture kept as encoded bytes again at every layout pass only to learn that it exists. Here a
// picture whose format gives its size is laid out from the format alone, and decoded pictures are
// kept in a small cache for drawing.
class PictureObjectHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    // Installs the handler on the document's layout once; later calls do nothing.
    static void install(QTextDocument* document);

    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                    const QTextFormat& format) override;

private:
    explicit PictureObjectHandler(QObject* parent);
    QImage picture(const QTextDocument& document, const QString& name);

    QCache<QString, QImage> m_decoded; // cost in KiB
};
