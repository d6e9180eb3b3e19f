#pragma once

#include <QList>
#include <QString>

// Colours of pen ink that 去除笔迹 takes off a picture. Black is never one: it is the print.
enum class InkColour { Red, Blue, Green, Purple };

class InkColours {
public:
    // Red and blue: a teacher's marks and a pupil's answers.
    static QList<InkColour> defaults();
    // The setting's text ("red,blue"); unknown names are skipped, an empty text means the defaults.
    static QList<InkColour> fromSetting(const QString& text);
    static QString toSetting(const QList<InkColour>& colours);
    // The name the pupil sees: 红色, 蓝色, 绿色, 紫色.
    static QString caption(InkColour colour);
};
