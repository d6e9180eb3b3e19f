#pragma once

#include <QApplication>

// The viewer's application object: errors that no code catches (a picture that cannot be read,
// a failed print) end the current event's handling and are shown in one "错误" box; the viewer
// keeps running.
class ViewerApplication : public QApplication {
    Q_OBJECT
public:
    ViewerApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    // Qt's own Chinese texts for the open and print dialogs.
    void loadChineseTranslations();
};
