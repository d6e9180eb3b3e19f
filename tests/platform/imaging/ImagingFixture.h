/*
 * Builds three 400x300 ImageViews attached to one ImageEditorOperations. The first view is
 * current, and the operations act on it. Also provides picture helpers for the tests.
 */
#pragma once

#include "platform/imageview/ImageEditorOperations.h"
#include "platform/imageview/ImageView.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <memory>

// One editor's worth of image handling: three views (question, answer, annex) sharing one
// operations object, the question view current.
class ImagingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto& v : views) {
            v = std::make_unique<ImageView>();
            v->resize(400, 300);
            ops.attachView(v.get());
        }
        // The provider reads current each time it is called, so reassigning current redirects the
        // operations.
        ops.setCurImgProvider([this] { return current; });
        current = views[0].get();
    }

    static QImage filled(int w, int h, QColor c) {
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        img.fill(c);
        return img;
    }
    // A grey page with some black text-like strokes.
    static QImage page(int w = 120, int h = 90) {
        QImage img = filled(w, h, QColor(170, 170, 170));
        QPainter p(&img);
        p.fillRect(10, 10, 30, 3, Qt::black);
        p.fillRect(60, 40, 3, 30, Qt::black);
        return img;
    }
    LayeredImage& img() { return current->image(); }
    // Converting to RGB32 reads every pixel back opaque, so colour must be given with full alpha,
    // as qRgb makes it.
    static int countColour(const QImage& image, QRgb colour) {
        int n = 0;
        const QImage c = image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x)
                n += c.pixel(x, y) == colour;
        return n;
    }

    // Declared before views, so it is destroyed after them.
    ImageEditorOperations ops;
    std::unique_ptr<ImageView> views[3];
    ImageView* current = nullptr;
};
