/*
 * A frameless, always-on-top progress window with a hint line and a bar; the first instance
 * created registers itself as the global frmPublic_Progress. Each update first lets pending events
 * run and then repaints at once, because the loop being tracked keeps the event loop from
 * painting. ProgressSession wraps one loop: it shows and resets the window, steps it, and hides it
 * in its destructor, and it does nothing when no window exists.
 */
#include "ui/TfrmPublic_Progress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TfrmPublic_Progress* frmPublic_Progress = nullptr;

TfrmPublic_Progress::TfrmPublic_Progress(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmPublic_Progress"));
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Raised);
    lblHint = new QLabel(panel);
    pBarMain = new QProgressBar(panel);
    pBarMain->setTextVisible(true);
    auto* inner = new QVBoxLayout(panel);
    inner->addWidget(lblHint);
    inner->addWidget(pBarMain);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
    resize(420, 90);
    if (mainWindow)
        move(mainWindow->geometry().center() - rect().center());
    // Later instances leave the global pointing at the first.
    if (!frmPublic_Progress)
        frmPublic_Progress = this;
}

TfrmPublic_Progress::~TfrmPublic_Progress() {
    if (frmPublic_Progress == this)
        frmPublic_Progress = nullptr;
}

void TfrmPublic_Progress::repaintNow() {
    // repaint paints synchronously; a hidden window is skipped.
    if (isVisible())
        repaint();
}

void TfrmPublic_Progress::init(const QString& hint, double max) {
    QCoreApplication::processEvents();
    setPHint(hint);
    // The maximum is truncated, so 12.7 becomes 12.
    pBarMain->setMaximum(int(max));
    pBarMain->setValue(0);
    repaintNow();
}

void TfrmPublic_Progress::setPHint(const QString& hint) {
    QCoreApplication::processEvents();
    lblHint->setText(hint);
    repaintNow();
}

void TfrmPublic_Progress::StepIt() {
    QCoreApplication::processEvents();
    pBarMain->setValue(pBarMain->value() + 1);
    repaintNow();
}

int TfrmPublic_Progress::position() const {
    return pBarMain->value();
}
int TfrmPublic_Progress::maximum() const {
    return pBarMain->maximum();
}
QString TfrmPublic_Progress::hint() const {
    return lblHint->text();
}

void TfrmPublic_Progress::closeEvent(QCloseEvent* event) {
    // The window survives a close, so frmPublic_Progress stays valid.
    event->ignore();
    hide();
}

ProgressSession::ProgressSession(const QString& hint, double max) {
    if (frmPublic_Progress) {
        // Shown before init so that init's repaint finds the window visible.
        frmPublic_Progress->show();
        frmPublic_Progress->init(hint, max);
    }
}

ProgressSession::~ProgressSession() {
    if (frmPublic_Progress)
        frmPublic_Progress->hide();
}

void ProgressSession::step() {
    if (frmPublic_Progress)
        frmPublic_Progress->StepIt();
}

void ProgressSession::setHint(const QString& hint) {
    if (frmPublic_Progress)
        frmPublic_Progress->setPHint(hint);
}

void ProgressSession::restart(const QString& hint, double max) {
    if (frmPublic_Progress)
        frmPublic_Progress->init(hint, max);
}
