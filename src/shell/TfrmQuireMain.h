#pragma once

#include <QMainWindow>

class QLabel;
class QStackedWidget;

// The main window: the tile start screen and the module pages.
class TfrmQuireMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmQuireMain(QWidget* parent = nullptr);
    ~TfrmQuireMain() override;

    // Brought back by a second copy of the program.
    void restoreAndRaise();
    QString tileTitle() const;

Q_SIGNALS:
    void firstShown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QStackedWidget* m_pages;
    QLabel* m_title;
    bool m_shownOnce = false;
};
