#pragma once

#include <QWidget>

class QFrame;
class QTimer;
class QToolButton;

// A dock site with a client area and one auto-hiding panel on the left: while hidden only a
// vertical tab with the panel's caption shows; hovering or clicking the tab slides the panel over
// the client, and it hides again once the mouse has left it. The pin button docks the panel beside
// the client for good, and back.
class AutoHideDockSite : public QWidget {
    Q_OBJECT
public:
    AutoHideDockSite(QWidget* client, QWidget* panelContent, const QString& panelCaption, int panelWidth,
                     QWidget* parent = nullptr);

    bool autoHide() const { return m_autoHide; }
    void setAutoHide(bool on);
    bool panelVisible() const;
    void showPanel();
    void hidePanel();

    QToolButton* tabButton() const { return m_tab; }
    QToolButton* pinButton() const { return m_pin; }
    QWidget* panel() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placePanel();

    QWidget* m_clientArea;
    QFrame* m_panel;
    QToolButton* m_tab;
    QToolButton* m_pin;
    QTimer* m_hideTimer;
    bool m_autoHide = true;
    int m_panelWidth;
};
