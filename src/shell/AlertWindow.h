#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;

// A small frameless window that reports a refused command: a caption with a close button, the
// text, and no other buttons. It closes itself after its display time.
class AlertWindow : public QWidget {
    Q_OBJECT
public:
    AlertWindow(const QString& caption, const QString& text, int displayTimeMs);
    QString caption() const;
    QString text() const;
};

// Shows alert windows in the bottom right corner of the screen, newer ones above older ones.
class AlertWindowManager {
public:
    static constexpr int DisplayTime = 3000;
    AlertWindowManager() = default;
    ~AlertWindowManager(); // closes the alerts still open
    AlertWindowManager(const AlertWindowManager&) = delete;
    AlertWindowManager& operator=(const AlertWindowManager&) = delete;

    AlertWindow* show(const QString& caption, const QString& text);
    QList<AlertWindow*> openAlerts() const;

private:
    QList<QPointer<AlertWindow>> m_alerts;
};
