#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// The single progress window shown during long loops. Every call lets pending events run, so the
// rest of the window stays responsive while a loop works.
class TfrmPublic_Progress : public QWidget {
    Q_OBJECT
public:
    ~TfrmPublic_Progress() override;
    explicit TfrmPublic_Progress(QWidget* mainWindow = nullptr);

    void init(const QString& hint, double max);
    void setPHint(const QString& hint);
    void StepIt();
    int position() const;
    int maximum() const;
    QString hint() const;

    QLabel* lblHint;
    QProgressBar* pBarMain;

protected:
    void closeEvent(QCloseEvent* event) override; // closing only hides

private:
    void repaintNow();
};

// Shows the progress window for one loop and hides it however the loop ends.
class ProgressSession {
public:
    ProgressSession(const QString& hint, double max);
    ~ProgressSession();
    ProgressSession(const ProgressSession&) = delete;
    ProgressSession& operator=(const ProgressSession&) = delete;
    void step();
    void setHint(const QString& hint);
    void restart(const QString& hint, double max);
};

extern TfrmPublic_Progress* frmPublic_Progress;
