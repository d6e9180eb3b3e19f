#pragma once

#include <QApplication>

// The application object of our programs. Errors that no code of ours catches end the current
// event's handling and are shown in one "错误" box; the program keeps running.
class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    // When a test sets this variable to a number of milliseconds, the program quits normally that
    // long after its start.
    static constexpr const char* QuitAfterVariable = "QUIRE_TEST_QUIT_AFTER_MS";

    GuardedApplication(int& argc, char** argv, const QString& name);
    bool notify(QObject* receiver, QEvent* event) override;

    // Qt's own Chinese texts for standard buttons and dialogs, and the Chinese locale.
    void loadChineseTranslations();
};
