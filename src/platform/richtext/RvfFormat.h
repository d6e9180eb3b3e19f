#pragma once

#include "platform/richtext/PageSetup.h"

#include <QByteArray>
#include <QString>

class QTextDocument;

// The notebook's own document format (".rvf"). It keeps a QTextDocument exactly: every block
// with its block format, block character format and list membership, every run of text with
// its character format, the pictures used by image formats (as PNG), the document's default
// font, root frame format and the page setup.
//
// File layout, version 1 (all numbers big-endian):
//   0  8 bytes   magic "QUIRERVF"
//   8  quint32   format version
//  12  quint64   payload length in bytes
//  20  32 bytes  SHA-256 of the payload
//  52  payload   QDataStream (Qt 6.4):
//        page setup: 6 doubles (paper width, height, left, top, right, bottom margin; mm)
//        default font (QFont::toString), indent width, root frame format
//        pictures: quint32 count, then per picture: name, PNG bytes
//        lists:    quint32 count, then per list its list format
//        blocks:   quint32 count, then per block: block format, block char format,
//                  qint32 list index (-1: none), quint32 run count, then per run: text, char format
//   A format is a quint32 property count and per property: qint32 id, quint8 value kind, value.
//   Properties of kinds the format does not know (gradients, textures) are not stored.
class RvfFormat {
public:
    static constexpr quint32 Version = 1;
    static constexpr qint64 MaxFileSize = 256LL * 1024 * 1024;

    static QByteArray save(const QTextDocument& document, const PageSetup& page = PageSetup());
    // Replaces the document's content. Throws RichTextError on anything that is not a complete,
    // intact document of a known version; the document is left unchanged then.
    static void load(const QByteArray& bytes, QTextDocument* document, PageSetup* page = nullptr);

    static void saveFile(const QString& path, const QTextDocument& document,
                         const PageSetup& page = PageSetup());
    static void loadFile(const QString& path, QTextDocument* document, PageSetup* page = nullptr);
};
