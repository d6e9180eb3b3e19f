#include "shell/TfrmQuireMain.h"

#include "data/TIniOptions.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

TfrmQuireMain::TfrmQuireMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmQuireMain"));
    setWindowTitle(IniOptions().SystemApplicationTitle);
    m_pages = new QStackedWidget(this);
    auto* tiles = new QWidget(m_pages);
    tiles->setObjectName(QStringLiteral("tileScreen"));
    m_title = new QLabel(IniOptions().SystemApplicationName, tiles);
    m_title->setObjectName(QStringLiteral("tileTitle"));
    QFont font = m_title->font();
    font.setPixelSize(36);
    m_title->setFont(font);
    auto* layout = new QVBoxLayout(tiles);
    layout->addWidget(m_title, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch();
    m_pages->addWidget(tiles);
    setCentralWidget(m_pages);
    resize(1024, 700);
}

TfrmQuireMain::~TfrmQuireMain() = default;

QString TfrmQuireMain::tileTitle() const { return m_title->text(); }

void TfrmQuireMain::restoreAndRaise() {
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void TfrmQuireMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        QTimer::singleShot(0, this, &TfrmQuireMain::firstShown);
    }
}
