#pragma once

#include <QString>

// What the input module needs of the image viewer: show this picture. False when the viewer could
// not be reached; the caller tells the user.
class ViewerSender {
public:
    virtual ~ViewerSender() = default;
    virtual bool SendToViewer(const QString& path) = 0;
};
