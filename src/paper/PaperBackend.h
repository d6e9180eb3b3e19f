#pragma once

#include "paper/PaperTools.h"

// What the paper module (libquire_papercv.so) gives PaperTools. Its entry point quire_papercv_create
// makes one; the calls throw PaperTools::Refused with the pupil's message.
class PaperBackend {
public:
    virtual ~PaperBackend() = default;
    virtual PageCorners findPage(const QImage& photo) = 0;
    virtual PaperTools::Straightened straighten(const QImage& photo, const PageCorners& corners) = 0;
    virtual QImage removeInk(const QImage& picture, const QList<InkColour>& colours) = 0;
};

using PaperBackendCreate = PaperBackend* (*)();
