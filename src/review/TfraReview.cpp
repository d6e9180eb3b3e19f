/*
 * Runs the review screen on top of a ReviewSession: Open or Start builds a session through
 * newSession and hands it to begin, which shows its first question through showCurrent.
 * showCurrent fills two text browsers and the four grade buttons, or switches to the summary page
 * once there is no session or it has finished. ShowAnswer unlocks grading, and Grade and UndoLast
 * forward to the session and redraw only when it reports a change. Buttons, Space, the keys 1 to 4
 * and Ctrl+Z all lead to these same three methods. m_shown keeps the blocks on screen so that the
 * event filter can lay their pictures out again when a box changes width.
 */
#include "review/TfraReview.h"

#include "core/ReviewSession.h"
#include "core/TIniOptions.h"
#include "core/TTiMu.h"
#include "ui/ErrorDisplay.h"
#include "ui/TdmMain.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

TfraReview::TfraReview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fraReview"));
    setFocusPolicy(Qt::StrongFocus);
    pages = new QStackedWidget(this);
    auto* session = new QWidget(pages);
    lblEarly = new QLabel(session);
    lblEarly->setObjectName(QStringLiteral("lblEarly"));
    lblEarly->setAlignment(Qt::AlignCenter);
    lblEarly->setWordWrap(true);
    lblEarly->setStyleSheet(QStringLiteral("color: #b35900;"));
    lblEarly->hide();
    lblProgress = new QLabel(session);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProgress->setAlignment(Qt::AlignCenter);
    txtQuestion = new QTextBrowser(session);
    txtQuestion->setObjectName(QStringLiteral("txtQuestion"));
    txtAnswer = new QTextBrowser(session);
    txtAnswer->setObjectName(QStringLiteral("txtAnswer"));
    // The browsers take no focus, so keys reach this widget's keyPressEvent; the filter lets
    // eventFilter see their resizes.
    for (QTextBrowser* b : {txtQuestion, txtAnswer}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->document()->setDefaultFont(QFont(QStringLiteral("新宋体"), 16));
        b->installEventFilter(this);
    }
    btnShowAnswer = new QPushButton(QStringLiteral("显示答案（空格）"), session);
    btnShowAnswer->setObjectName(QStringLiteral("btnShowAnswer"));
    auto* gradeRow = new QHBoxLayout;
    gradeRow->addStretch(1);
    for (int g = 0; g < 4; ++g) {
        btnGrades[g] = new QPushButton(session);
        btnGrades[g]->setObjectName(QStringLiteral("btnGrade%1").arg(g + 1));
        btnGrades[g]->setMinimumSize(120, 40);
        // Without focus a grade button can't be pressed by Space, which must show the answer
        // instead.
        btnGrades[g]->setFocusPolicy(Qt::NoFocus);
        gradeRow->addWidget(btnGrades[g]);
        // Button index g gives grade g + 1, so the first button is grade 1, matching key 1.
        connect(btnGrades[g], &QPushButton::clicked, this, Guarded([this, g] { Grade(ReviewGrade(g + 1)); }));
    }
    gradeRow->addStretch(1);
    btnShowAnswer->setMinimumHeight(40);
    btnShowAnswer->setFocusPolicy(Qt::NoFocus);
    connect(btnShowAnswer, &QPushButton::clicked, this, Guarded(this, &TfraReview::ShowAnswer));
    auto* layout = new QVBoxLayout(session);
    layout->addWidget(lblEarly);
    layout->addWidget(lblProgress);
    layout->addWidget(txtQuestion, 3);
    layout->addWidget(txtAnswer, 2);
    layout->addWidget(btnShowAnswer, 0, Qt::AlignHCenter);
    layout->addLayout(gradeRow);

    auto* summary = new QWidget(pages);
    lblSummary = new QLabel(summary);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setAlignment(Qt::AlignCenter);
    lblSummary->setFont(QFont(font().family(), 16));
    btnPrintAgain = new QPushButton(QStringLiteral("打印今天“重来”的题目"), summary);
    btnPrintAgain->setObjectName(QStringLiteral("btnPrintAgain"));
    connect(btnPrintAgain, &QPushButton::clicked, this, Guarded([this] {
                // With no OnPrintQuestions handler set, the click does nothing.
                if (OnPrintQuestions)
                    OnPrintQuestions(againIDs());
            }));
    auto* summaryLayout = new QVBoxLayout(summary);
    summaryLayout->addStretch(1);
    summaryLayout->addWidget(lblSummary);
    summaryLayout->addWidget(btnPrintAgain, 0, Qt::AlignHCenter);
    summaryLayout->addStretch(1);
    // The order of adding fixes the page indices: 0 is the session and 1 the summary, as begin,
    // showCurrent and showSummary expect.
    pages->addWidget(session);
    pages->addWidget(summary);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(pages);

    auto* undo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    // The shortcut fires only while focus is on this screen or one of its children.
    undo->setContext(Qt::WidgetWithChildrenShortcut);
    connect(undo, &QShortcut::activated, this, Guarded(this, &TfraReview::UndoLast));
}

TfraReview::~TfraReview() = default;

std::unique_ptr<ReviewSession> TfraReview::newSession() {
    // Without the data module there is no session; begin then shows the summary with nothing
    // reviewed.
    if (!dmMain)
        return nullptr;
    FsrsScheduler::Parameters p;
    // The configured percentage is held to 70..99 and then made a fraction: 120 gives 0.99, 50
    // gives 0.7, 90 gives 0.9.
    p.requestRetention = std::clamp(IniOptions().ParamReviewRetention, 70, 99) / 100.0;
    return std::make_unique<ReviewSession>(dmMain->conMain, FsrsScheduler(p));
}

void TfraReview::Open(const QSet<QString>& scope) {
    std::unique_ptr<ReviewSession> session = newSession();
    if (session)
        session->open(clock(), IniOptions().ParamReviewNewPerDay, scope);
    // A null session is still passed on, and the screen then shows the summary.
    begin(std::move(session), false);
}

void TfraReview::Start(const QStringList& tiMuIDs) {
    std::unique_ptr<ReviewSession> session = newSession();
    int early = 0;
    if (session) {
        session->start(tiMuIDs);
        // early stays 0 without a session, so begin keeps lblEarly hidden even though its text was
        // set.
        early = session->earlyCount(clock());
    }
    lblEarly->setText(EarlyNote(int(tiMuIDs.size()), early));
    begin(std::move(session), early > 0);
}

QString TfraReview::EarlyNote(int questions, int early) {
    return QStringLiteral("提前复习：勾选的 %1 题都复习一遍，其中 %2 题还没有到期。")
        .arg(questions)
        .arg(early);
}

void TfraReview::begin(std::unique_ptr<ReviewSession> session, bool early) {
    // Any previous session is destroyed here. Taking focus at the end lets Space and 1 to 4 work
    // at once.
    m_session = std::move(session);
    m_early = early;
    lblEarly->setVisible(early);
    pages->setCurrentIndex(0);
    showCurrent();
    setFocus();
}

QString TfraReview::currentID() const {
    // These accessors answer empty, false or 0 without a session, so the summary and callers need
    // no null check.
    return m_session ? m_session->currentID() : QString();
}

bool TfraReview::answerShown() const {
    return m_session && m_session->answerShown();
}

int TfraReview::reviewedCount() const {
    return m_session ? m_session->reviewedCount() : 0;
}

QStringList TfraReview::againIDs() const {
    return m_session ? m_session->againIDs() : QStringList();
}

// Fills a browser with one block of a question: its picture at its own size, or narrower to fit the
// box, and its text.
void TfraReview::showBlock(QTextBrowser* browser, const Block& block) {
    browser->clear();
    QTextDocument* doc = browser->document();
    QTextCursor cursor(doc);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // The cursor stands in the empty first block, which gets the centred format before anything is
    // inserted.
    cursor.setBlockFormat(centred);
    if (!block.picture.isNull()) {
        const QImage image = block.picture.image();
        // The key is the question id plus "@0" or "@1", so the question's and the answer's
        // pictures are separate resources.
        const QUrl url(QStringLiteral("review:") + block.key);
        doc->addResource(QTextDocument::ImageResource, url, image);
        QTextImageFormat format;
        format.setName(url.toString());
        // The box's own width, less the margins and room for a scroll bar.
        const int room = std::max(100, browser->contentsRect().width() - 40);
        // Example: a box 600 wide gives room 560, and an image 1120 wide is scaled by 0.5 to 560
        // wide, with its height halved too. An image 400 wide stays at 1.0, since the scale is
        // capped at 1. max(1, …) keeps a zero-width image from dividing by zero.
        const double scale = std::min(1.0, double(room) / std::max(1, image.width()));
        format.setWidth(image.width() * scale);
        format.setHeight(image.height() * scale);
        cursor.insertImage(format);
        // A new centred block puts the text below the picture rather than beside it.
        cursor.insertBlock(centred);
    }
    if (!block.text.isEmpty())
        cursor.insertText(TTiMu::Paragraphs(block.text));
}

void TfraReview::showCurrent() {
    // No session, or a finished one, leads to the summary instead.
    if (!m_session || m_session->finished()) {
        showSummary();
        return;
    }
    const ReviewSession& session = *m_session;
    pages->setCurrentIndex(0);
    // The position counts from 0 and is shown from 1: position 0 of 10 reads "1 / 10".
    const QString place = QStringLiteral("%1 / %2").arg(session.position() + 1).arg(session.size());
    if (!m_early) {
        lblProgress->setText(QStringLiteral("今日 ") + place);
    } else {
        const QDate dueDay = session.earlyDueDay(clock());
        lblProgress->setText(
            QStringLiteral("提前复习 ") + place +
            (dueDay.isValid()
                 ? QStringLiteral("（本题 %1 到期）").arg(dueDay.toString(QStringLiteral("yyyy-MM-dd")))
                 : QString()));
    }
    const ReviewSession::Question& question = session.current();
    m_shown = {
        Block{StoredPicture(question.questionPicture), question.question, question.id + QStringLiteral("@0")},
        Block{StoredPicture(question.answerPicture), question.answer, question.id + QStringLiteral("@1")}};
    showBlock(txtQuestion, m_shown[0]);
    showBlock(txtAnswer, m_shown[1]);
    // Each question starts with its answer hidden, Show Answer enabled and the grade buttons
    // disabled until ShowAnswer.
    txtAnswer->hide();
    btnShowAnswer->setEnabled(true);
    btnShowAnswer->show();
    // Each button shows the grade name, the interval that grade would give at the clock's time,
    // and its key from 1 to 4.
    const std::array<QString, 4> intervals = session.intervalTexts(clock());
    for (int g = 0; g < 4; ++g) {
        btnGrades[g]->setText(QStringLiteral("%1 · %2（%3）")
                                  .arg(ReviewGradeName(ReviewGrade(g + 1)), intervals[g])
                                  .arg(g + 1));
        btnGrades[g]->setEnabled(false);
    }
}

void TfraReview::ShowAnswer() {
    // On the summary page Space reaches this and does nothing.
    if (!m_session || m_session->finished())
        return;
    m_session->showAnswer();
    txtAnswer->show();
    btnShowAnswer->setEnabled(false);
    for (QPushButton* b : btnGrades)
        b->setEnabled(true);
}

void TfraReview::Grade(ReviewGrade grade) {
    // The keys 1 to 4 reach this even while the buttons are disabled; whether a grade counts is
    // ReviewSession::grade's answer, and the screen is only redrawn when it returns true.
    if (m_session && m_session->grade(grade, clock()))
        showCurrent();
}

void TfraReview::UndoLast() {
    // A successful undo can bring the screen back from the summary, since showCurrent selects page
    // 0 again.
    if (m_session && m_session->undoLast())
        showCurrent();
}

void TfraReview::showSummary() {
    pages->setCurrentIndex(1);
    const int reviewed = reviewedCount();
    // againCount is only read when reviewed is not 0, which requires a session, since
    // reviewedCount gives 0 without one.
    const QDate next = m_session ? m_session->nextDueDay() : QDate();
    lblSummary->setText(
        reviewed == 0 ? QStringLiteral("今天没有要复习的题目。")
                      : QStringLiteral("本次复习 %1 题，重来 %2 次。\n下次复习：%3")
                            .arg(reviewed)
                            .arg(m_session->againCount())
                            .arg(next.isValid() ? next.toString(QStringLiteral("yyyy-MM-dd")) : QString()));
    // The print button shows only when some question was graded "again".
    btnPrintAgain->setVisible(!againIDs().isEmpty());
}

bool TfraReview::eventFilter(QObject* watched, QEvent* event) {
    // Only while a question is shown, and only on a change of width: height does not enter the
    // picture's scale.
    if (event->type() == QEvent::Resize && !currentID().isEmpty()) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->size().width() != resize->oldSize().width()) {
            if (watched == txtQuestion)
                showBlock(txtQuestion, m_shown[0]);
            else if (watched == txtAnswer)
                showBlock(txtAnswer, m_shown[1]);
        }
    }
    // The filter never consumes the event; the browsers still get their resize.
    return QWidget::eventFilter(watched, event);
}

void TfraReview::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus();
}

void TfraReview::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Space counts only without modifiers. The digits count unless Ctrl is held, and
    // Qt::Key_1..Key_4 are consecutive, so Key_3 gives grade 3.
    if (key == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        RunAction([this] { ShowAnswer(); });
        return;
    }
    if (key >= Qt::Key_1 && key <= Qt::Key_4 && !(event->modifiers() & Qt::ControlModifier)) {
        RunAction([this, key] { Grade(ReviewGrade(key - Qt::Key_1 + 1)); });
        return;
    }
    // Every other key goes to QWidget's default handling.
    QWidget::keyPressEvent(event);
}
