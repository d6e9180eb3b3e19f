#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QObject>
#include <QString>

class QTimer;
class QWidget;

// Lets an end-to-end test that drives the program from outside, with real key presses and mouse
// moves, see where things are: when the environment variable QUIRE_UI_PROBE names a folder, the
// visible widgets (class, object name, text, rectangle on screen, enabled, checked, focus) and the
// visible items of item views, tab bars and menus are written as JSON a few times a second to
// "<application name>.json" there. Without the variable nothing is installed.
class UiProbe : public QObject {
    Q_OBJECT
public:
    static void installFromEnvironment(QObject* application);

    // The current snapshot of every visible top-level window.
    static QJsonArray snapshot();

private:
    UiProbe(const QString& file, QObject* parent);
    void write();

    QString m_file;
    QByteArray m_last;
    QTimer* m_timer;
};
