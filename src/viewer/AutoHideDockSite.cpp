/*
 * Places a side panel beside a client widget in one of two modes. When pinned, the panel sits at a
 * fixed width in the client area's layout, to the left of the client. In auto-hide mode it is
 * taken out of the layout and floats over the client's left edge. It shows when the pointer enters
 * the vertical tab, hides shortly after the pointer leaves the tab and panel, and hides at once on
 * a click into the client. The pin button switches modes through setAutoHide, and event filters on
 * the tab, panel and client drive the showing and hiding.
 */
#include "viewer/AutoHideDockSite.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Chinese reads well top to bottom: one character per line makes the vertical tab.
QString verticalText(const QString& text) {
    // For example, "目录" becomes "目\n录".
    QStringList characters;
    for (QChar c : text)
        characters.append(QString(c));
    return characters.join(u'\n');
}

QIcon pinIcon(const QColor& colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.5));
    painter.drawEllipse(QRectF(4.5, 1.5, 7, 7));       // head
    painter.drawLine(QPointF(8, 8.5), QPointF(8, 15)); // needle
    return QIcon(pixmap);
}
} // namespace

AutoHideDockSite::AutoHideDockSite(QWidget* client, QWidget* panelContent, const QString& panelCaption,
                                   int panelWidth, QWidget* parent)
    : QWidget(parent), m_clientArea(new QWidget(this)), m_panel(new QFrame(m_clientArea)),
      m_tab(new QToolButton(this)), m_pin(new QToolButton(m_panel)), m_hideTimer(new QTimer(this)),
      m_panelWidth(panelWidth) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tab->setObjectName(QStringLiteral("autoHideTab"));
    m_tab->setText(verticalText(panelCaption));
    m_tab->setToolTip(panelCaption);
    m_tab->setAutoRaise(true);
    m_tab->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    layout->addWidget(m_tab, 0, Qt::AlignTop);
    layout->addWidget(m_clientArea, 1);

    auto* clientLayout = new QHBoxLayout(m_clientArea);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    clientLayout->addWidget(client, 1);

    m_panel->setObjectName(QStringLiteral("autoHidePanel"));
    m_panel->setFrameShape(QFrame::StyledPanel);
    m_panel->setAutoFillBackground(true);
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    panelLayout->setSpacing(2);
    auto* title = new QHBoxLayout;
    title->addWidget(new QLabel(panelCaption, m_panel), 1);
    m_pin->setCheckable(true);
    m_pin->setAutoRaise(true);
    m_pin->setIcon(pinIcon(m_pin->palette().color(QPalette::ButtonText)));
    m_pin->setToolTip(QStringLiteral("自动隐藏"));
    title->addWidget(m_pin);
    panelLayout->addLayout(title);
    panelLayout->addWidget(panelContent, 1);
    m_panel->hide();

    // The delay lets the pointer cross from the tab to the panel without the panel closing on the
    // way.
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(400);
    connect(m_hideTimer, &QTimer::timeout, this, [this] {
        // Rechecked when the timer fires, so a pointer that has come back to the tab or panel
        // keeps the panel open.
        if (m_autoHide && !m_panel->underMouse() && !m_tab->underMouse())
            hidePanel();
    });
    connect(m_tab, &QToolButton::clicked, this, &AutoHideDockSite::showPanel);
    // A checked pin means pinned, which turns auto-hide off.
    connect(m_pin, &QToolButton::toggled, this, [this](bool pinned) { setAutoHide(!pinned); });
    m_tab->installEventFilter(this);
    m_panel->installEventFilter(this);
    client->installEventFilter(this);
}

QWidget* AutoHideDockSite::panel() const {
    return m_panel;
}

bool AutoHideDockSite::panelVisible() const {
    return m_panel->isVisibleTo(const_cast<AutoHideDockSite*>(this));
}

void AutoHideDockSite::setAutoHide(bool on) {
    if (m_autoHide == on)
        return;
    m_autoHide = on;
    auto* clientLayout = static_cast<QHBoxLayout*>(m_clientArea->layout());
    if (on) {
        // Out of the layout, the panel floats above the client, and placePanel sizes it by hand.
        clientLayout->removeWidget(m_panel);
        // Undoes the minimum that setFixedWidth set in pinned mode; the maximum stays at the panel
        // width.
        m_panel->setMinimumWidth(0);
        m_tab->show();
        hidePanel();
    } else {
        m_tab->hide();
        m_panel->setFixedWidth(m_panelWidth);
        clientLayout->insertWidget(0, m_panel);
        m_panel->show();
    }
    {
        // Blocked so that setting the pin does not emit toggled and call back into this method.
        const QSignalBlocker block(m_pin);
        m_pin->setChecked(!on);
    }
}

void AutoHideDockSite::showPanel() {
    m_hideTimer->stop();
    if (!m_autoHide)
        return;
    placePanel();
    m_panel->show();
    // Raised above its sibling, the client, which it overlaps.
    m_panel->raise();
}

void AutoHideDockSite::hidePanel() {
    if (m_autoHide)
        m_panel->hide();
}

void AutoHideDockSite::placePanel() {
    if (m_autoHide)
        m_panel->setGeometry(0, 0, std::min(m_panelWidth, m_clientArea->width()), m_clientArea->height());
}

void AutoHideDockSite::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placePanel();
}

bool AutoHideDockSite::eventFilter(QObject* watched, QEvent* event) {
    if (m_autoHide) {
        if (watched == m_tab && event->type() == QEvent::Enter)
            showPanel();
        else if ((watched == m_tab || watched == m_panel) && event->type() == QEvent::Leave)
            m_hideTimer->start();
        else if (watched == m_panel && event->type() == QEvent::Enter)
            m_hideTimer->stop();
        else if (watched != m_tab && watched != m_panel && event->type() == QEvent::MouseButtonPress)
            hidePanel(); // a click into the picture puts the panel away
    }
    // Events are only watched, never consumed.
    return QWidget::eventFilter(watched, event);
}
