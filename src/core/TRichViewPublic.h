#pragma once

#include <QColor>
#include <QString>

class QTextCursor;

// Sets the font, size and colour of the text that the program inserts into a rich-text document:
// bind with Init to the cursor that writes, then ApplyFont before each insert. Applies to the
// selection when there is one, otherwise to the format with which the cursor writes next.
class TRichViewPublic {
public:
    QColor TextColor = Qt::black;
    int FontSize = 10; // points
    QString FontName;

    void Init(QTextCursor* cursor);
    void ApplyFont(const QString& name, int size, const QColor& color);
    QTextCursor* cursor() const { return rve; }

private:
    QTextCursor* rve = nullptr; // not owned; outlives the writing it is bound for
};
