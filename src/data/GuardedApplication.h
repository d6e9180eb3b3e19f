#pragma once

#include <QApplication>

// The application object of our programs. Errors that no code of ours catches end the current
// event's handling and are shown in one "错误" box; the program keeps running.
class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv, const QString& name);
    bool notify(QObject* receiver, QEvent* event) override;

    // Qt's own Chinese texts for standard buttons and dialogs, and the Chinese locale.
    void loadChineseTranslations();
};
