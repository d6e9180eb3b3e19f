#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QTextEdit>

// Sets the font, size and colour of the text that the program inserts into a rich-text editor:
// bind with Init, then ApplyFont before each insert. Applies to the selection when there is one,
// otherwise to the format with which the next text is written.
class TRichViewPublic {
public:
    QColor TextColor = Qt::black;
    int FontSize = 10; // points
    QString FontName;

    void Init(QTextEdit* editor);
    void ApplyFont(const QString& name, int size, const QColor& color);
    QTextEdit* editor() const { return rve; }

private:
    QPointer<QTextEdit> rve;
};
