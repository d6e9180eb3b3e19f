#pragma once

#include "ocr/OcrQuestionLink.h"

#include <QPointer>
#include <memory>

class TfraCuoTi;

// The question editor as the text recognition page sees it.
class CuoTiOcrLink : public OcrQuestionLink {
public:
    explicit CuoTiOcrLink(TfraCuoTi& editor);
    // A link to the editor, or none when there is no editor.
    static std::unique_ptr<OcrQuestionLink> For(TfraCuoTi* editor);

    QImage FlattenedPicture(Picture which) override;
    void SetTexts(const QString& tiMu, const QString& daAn, const QString& annex) override;

private:
    QPointer<TfraCuoTi> m_editor;
};
