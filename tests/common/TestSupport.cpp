/*
 * Polls every 20 ms for the application's active modal widget and hands it to a callback, so a
 * test can answer a dialog that blocks inside the call it makes next; the modal's own event loop
 * runs the timer, so the helper must be set up before that call. AnswerBox and
 * ClickButtonWhenModal build on it, closing the modal when what they look for is not on it.
 */
#include "common/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

void WhenModalOpens(std::function<void(QWidget*)> action, int timeoutMs) {
    // Owned by the application: a test that ends before the timeout leaves nothing behind.
    auto* timer = new QTimer(qApp);
    QElapsedTimer clock;
    clock.start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, action, timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal || clock.elapsed() > timeoutMs) {
            timer->stop();
            // Deleted later rather than at once, because this runs inside the timer's own timeout
            // signal.
            timer->deleteLater();
            if (modal)
                action(modal);
        }
    });
    timer->start();
}

void AnswerBox(QMessageBox::StandardButton button, QString* text) {
    WhenModalOpens([button, text](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) {
            w->close();
            return;
        }
        if (text)
            *text = box->text();
        box->button(button)->click();
    });
}

void ClickButtonWhenModal(const QString& buttonText, int timeoutMs) {
    WhenModalOpens(
        [buttonText](QWidget* modal) {
            for (QAbstractButton* b : modal->findChildren<QAbstractButton*>()) {
                QString text = b->text();
                text.remove(u'&');
                if (text.contains(buttonText)) {
                    b->click();
                    return;
                }
            }
            modal->close();
        },
        timeoutMs);
}
