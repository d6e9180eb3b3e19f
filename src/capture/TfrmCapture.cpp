#include "capture/TfrmCapture.h"

TfrmCapture* frmCapture = nullptr;

TfrmCapture::TfrmCapture(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmCapture"));
    if (!frmCapture)
        frmCapture = this;
}

TfrmCapture::~TfrmCapture() {
    if (frmCapture == this)
        frmCapture = nullptr;
}
