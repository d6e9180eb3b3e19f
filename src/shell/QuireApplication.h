#pragma once

#include "ui/GuardedApplication.h"

// The notebook program's application object.
class QuireApplication : public GuardedApplication {
    Q_OBJECT
public:
    QuireApplication(int& argc, char** argv) : GuardedApplication(argc, argv, QStringLiteral("quiredesk")) {}
};
