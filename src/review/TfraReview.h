#pragma once

#include "core/FsrsScheduler.h"
#include "core/StoredPicture.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTextBrowser;
class ReviewSession;

// The review screen (复习): one question at a time, large and centred, its answer hidden until
// Space or "显示答案"; then the four grades with the interval each would give, keys 1 to 4. Ctrl+Z
// takes the last grading back; at the end a summary with the day's 重来 questions ready to print.
// The session itself (order, gradings, undo, counts) is a ReviewSession; the screen shows it.
class TfraReview : public QWidget {
    Q_OBJECT
public:
    explicit TfraReview(QWidget* parent = nullptr);
    ~TfraReview() override;

    // Opens the day's session over the scope (empty: the whole notebook), as ReviewSession::open
    // chooses it with the configured number of new questions.
    void Open(const QSet<QString>& scope = {});
    // Starts a session over the questions, in the order given, due or not (the library's ticked
    // questions). Those not due yet are reviewed early, and the screen says so.
    void Start(const QStringList& tiMuIDs);
    // "提前复习：…", shown over a session that reviews questions before their day.
    static QString EarlyNote(int questions, int early);
    // The clock of the session (tests set it; otherwise the current time).
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    // Prints questions as a practice paper (the main window hands them to the export).
    std::function<void(const QStringList& tiMuIDs)> OnPrintQuestions;

    QString currentID() const;
    bool answerShown() const;
    int reviewedCount() const;
    QStringList againIDs() const;

    void ShowAnswer();
    void Grade(ReviewGrade grade);
    void UndoLast();

    QLabel* lblEarly;
    QLabel* lblProgress;
    QTextBrowser* txtQuestion;
    QTextBrowser* txtAnswer;
    QPushButton* btnShowAnswer;
    std::array<QPushButton*, 4> btnGrades;
    QLabel* lblSummary;
    QPushButton* btnPrintAgain;
    QStackedWidget* pages;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The session takes the keyboard whenever it comes on screen.
    void showEvent(QShowEvent* event) override;
    // A question's picture follows the width of its box.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One block of the shown question (question or answer): its picture and text, kept so that the
    // picture can be laid out again for a new width.
    struct Block {
        StoredPicture picture;
        QString text;
        QString key;
    };
    static void showBlock(QTextBrowser* browser, const Block& block);
    // A new session on the data module's notebook, scheduled with the configured retention; none
    // without a notebook (the screen then has nothing to review).
    static std::unique_ptr<ReviewSession> newSession();
    // Shows the session from its first question on (the one before stays if opening it failed).
    void begin(std::unique_ptr<ReviewSession> session, bool early);
    void showCurrent();
    void showSummary();

    std::unique_ptr<ReviewSession> m_session;
    bool m_early = false;         // the session reviews questions before their day
    std::array<Block, 2> m_shown; // question, answer
};
