/*
 * Adapts the question editor to OcrQuestionLink. It reads one of the editor's three picture views
 * as a flattened bitmap and writes the three texts back into the editor. Because the pointer is a
 * QPointer, every call does nothing once the editor has been destroyed.
 */
#include "ocr/CuoTiOcrLink.h"

#include "capture/TfraCuoTi.h"
#include "platform/imageview/ImageView.h"

CuoTiOcrLink::CuoTiOcrLink(TfraCuoTi& editor) : m_editor(&editor) {}

std::unique_ptr<OcrQuestionLink> CuoTiOcrLink::For(TfraCuoTi* editor) {
    if (!editor)
        return nullptr;
    return std::make_unique<CuoTiOcrLink>(*editor);
}

QImage CuoTiOcrLink::FlattenedPicture(Picture which) {
    if (!m_editor)
        return {};
    // Any value other than DaAn and Annex, TiMu included, selects the question picture.
    ImageView* view = which == DaAn    ? m_editor->imgDaAn
                      : which == Annex ? m_editor->imgAnnex
                                       : m_editor->imgTiMu;
    if (view->image().isEmpty())
        return {};
    // The merge is done on the editor's own view before its bitmap is read, and PlainBitmap's
    // result is what comes back.
    m_editor->ImgMergeAll(view);
    return TfraCuoTi::PlainBitmap(view->image().bitmap());
}

void CuoTiOcrLink::SetTexts(const QString& tiMu, const QString& daAn, const QString& annex) {
    if (!m_editor)
        return;
    m_editor->setTxt_TiMu(tiMu);
    m_editor->setTxt_DaAn(daAn);
    m_editor->setTxt_Annex(annex);
}
