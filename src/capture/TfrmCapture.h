#pragma once

#include <QWidget>

// The screen capture window: a frozen picture of every screen to cut a rectangle from.
class TfrmCapture : public QWidget {
    Q_OBJECT
public:
    ~TfrmCapture() override;
    explicit TfrmCapture(QWidget* parent = nullptr);
};

extern TfrmCapture* frmCapture;
