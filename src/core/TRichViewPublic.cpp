#include "core/TRichViewPublic.h"

#include <QTextCharFormat>
#include <QTextCursor>

void TRichViewPublic::Init(QTextCursor* cursor) {
    rve = cursor;
}

void TRichViewPublic::ApplyFont(const QString& name, int size, const QColor& color) {
    FontName = name;
    FontSize = size;
    TextColor = color;
    if (!rve)
        return;
    // Name, then size, then colour, as three conversions of the same style. Without a selection the
    // merge sets the format of the next insert.
    QTextCharFormat format;
    format.setFontFamilies({FontName});
    format.setFontPointSize(FontSize);
    format.setForeground(TextColor);
    rve->mergeCharFormat(format);
}
