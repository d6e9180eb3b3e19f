/*
 * Stores the chosen font in the public fields even with no editor bound, then merges it into the
 * editor's selection, if any, and into the format for the next text.
 */
#include "data/TRichViewPublic.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

void TRichViewPublic::Init(QTextEdit* editor) {
    rve = editor;
}

void TRichViewPublic::ApplyFont(const QString& name, int size, const QColor& color) {
    FontName = name;
    FontSize = size;
    TextColor = color;
    // rve is a QPointer, so a destroyed editor reads as null here.
    if (!rve)
        return;
    // Name, then size, then colour, as three conversions of the same style.
    QTextCharFormat format;
    format.setFontFamilies({FontName});
    format.setFontPointSize(FontSize);
    format.setForeground(TextColor);
    QTextCursor cursor = rve->textCursor();
    if (cursor.hasSelection())
        cursor.mergeCharFormat(format);
    rve->mergeCurrentCharFormat(format);
}
