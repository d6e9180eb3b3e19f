#pragma once

#include <QImage>
#include <QString>

// What the text recognition page needs of the question being edited: its three pictures and a
// way to put the three texts back. The input module's current question editor provides it
// (CuoTiOcrLink); tests provide their own.
class OcrQuestionLink {
public:
    enum Picture { TiMu = 0, DaAn = 1, Annex = 2 };
    virtual ~OcrQuestionLink() = default;
    // The picture with its annotation objects drawn in (the question's own picture is flattened
    // too), on white; null when the picture is empty.
    virtual QImage FlattenedPicture(Picture which) = 0;
    // Replaces the question's three texts, empty ones included.
    virtual void SetTexts(const QString& tiMu, const QString& daAn, const QString& annex) = 0;
};
