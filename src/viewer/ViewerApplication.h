#pragma once

#include "ui/GuardedApplication.h"

// The viewer's application object: a picture that cannot be read or a failed print is shown in
// one "错误" box, and the viewer keeps running.
class ViewerApplication : public GuardedApplication {
    Q_OBJECT
public:
    ViewerApplication(int& argc, char** argv) : GuardedApplication(argc, argv, QStringLiteral("lumiscope")) {}
};
