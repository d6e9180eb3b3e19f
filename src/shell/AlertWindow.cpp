/*
 * Shows short, frameless notices that never take activation and delete themselves when closed, by
 * their × button, by their timer or by the manager. AlertWindowManager places each new one in the
 * bottom right corner above those still open. It tracks them through QPointer, so an alert that
 * has deleted itself reads as null and is skipped.
 */
#include "shell/AlertWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

AlertWindow::AlertWindow(const QString& caption, const QString& text, int displayTimeMs)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("alertWindow"));
    // Deleting on close is what nulls the manager's QPointers.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* title = new QLabel(caption, this);
    title->setObjectName(QStringLiteral("alertCaption"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("alertClose"));
    close->setText(QStringLiteral("×"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    auto* message = new QLabel(text, this);
    message->setObjectName(QStringLiteral("alertText"));
    message->setWordWrap(true);
    message->setMinimumWidth(280);
    auto* head = new QHBoxLayout;
    head->addWidget(title, 1);
    head->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(message);
    setStyleSheet(QStringLiteral("#alertWindow { border: 1px solid #888; }"));
    // The timer is tied to the window, so it does not fire after the window is gone.
    QTimer::singleShot(displayTimeMs, this, &QWidget::close);
}

QString AlertWindow::caption() const {
    // This relies on the labels named in the constructor.
    return findChild<QLabel*>(QStringLiteral("alertCaption"))->text();
}

QString AlertWindow::text() const {
    return findChild<QLabel*>(QStringLiteral("alertText"))->text();
}

AlertWindowManager::~AlertWindowManager() {
    for (const QPointer<AlertWindow>& a : m_alerts)
        if (a)
            a->close();
}

AlertWindow* AlertWindowManager::show(const QString& caption, const QString& text) {
    // Drops the entries of alerts that have already deleted themselves.
    m_alerts.removeAll(nullptr);
    auto* alert = new AlertWindow(caption, text, DisplayTime); // deletes itself when it closes
    alert->adjustSize();
    int bottom = 0;
    // This area is used only when there is no primary screen.
    QRect area(0, 0, 800, 600);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    bottom = area.bottom() - 12;
    // Example: an area bottom of 1079 gives 1067; an open alert with top 980 lowers that to 972,
    // and the new alert's lower edge is placed there.
    for (const QPointer<AlertWindow>& a : m_alerts)
        if (a)
            bottom = qMin(bottom, a->geometry().top() - 8);
    alert->move(area.right() - 12 - alert->width(), bottom - alert->height());
    // A window manager keeps a whole-screen window such as the capture window above everything
    // else that stays on top; an alert raised meanwhile belongs to it, so that it shows above.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        // winId makes the window native, so windowHandle is not null on the next line.
        alert->winId();
        alert->windowHandle()->setTransientParent(modal->windowHandle());
    }
    alert->show();
    alert->raise();
    m_alerts << alert;
    return alert;
}

QList<AlertWindow*> AlertWindowManager::openAlerts() const {
    QList<AlertWindow*> open;
    for (const QPointer<AlertWindow>& a : m_alerts)
        if (a)
            open << a.data();
    return open;
}
