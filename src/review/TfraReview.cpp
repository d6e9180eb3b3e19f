#include "review/TfraReview.h"

#include "core/ReviewStore.h"
#include "core/TIniOptions.h"
#include "core/TTiMu.h"
#include "data/ErrorDisplay.h"
#include "data/TdmMain.h"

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
#include <stdexcept>

namespace {
const char* const kGradeNames[] = {"重来", "困难", "良好", "简单"};

QString daysText(int days) {
    if (days >= 365)
        return QStringLiteral("%1年").arg(days / 365.0, 0, 'f', 1);
    if (days >= 60)
        return QStringLiteral("%1个月").arg(days / 30);
    return QStringLiteral("%1天").arg(days);
}

} // namespace

TfraReview::TfraReview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fraReview"));
    setFocusPolicy(Qt::StrongFocus);
    pages = new QStackedWidget(this);
    auto* session = new QWidget(pages);
    lblProgress = new QLabel(session);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProgress->setAlignment(Qt::AlignCenter);
    txtQuestion = new QTextBrowser(session);
    txtQuestion->setObjectName(QStringLiteral("txtQuestion"));
    txtAnswer = new QTextBrowser(session);
    txtAnswer->setObjectName(QStringLiteral("txtAnswer"));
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
        btnGrades[g]->setFocusPolicy(Qt::NoFocus);
        gradeRow->addWidget(btnGrades[g]);
        connect(btnGrades[g], &QPushButton::clicked, this, Guarded([this, g] { Grade(ReviewGrade(g + 1)); }));
    }
    gradeRow->addStretch(1);
    btnShowAnswer->setMinimumHeight(40);
    btnShowAnswer->setFocusPolicy(Qt::NoFocus);
    connect(btnShowAnswer, &QPushButton::clicked, this, Guarded(this, &TfraReview::ShowAnswer));
    auto* layout = new QVBoxLayout(session);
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
                if (OnPrintQuestions)
                    OnPrintQuestions(againIDs());
            }));
    auto* summaryLayout = new QVBoxLayout(summary);
    summaryLayout->addStretch(1);
    summaryLayout->addWidget(lblSummary);
    summaryLayout->addWidget(btnPrintAgain, 0, Qt::AlignHCenter);
    summaryLayout->addStretch(1);
    pages->addWidget(session);
    pages->addWidget(summary);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(pages);

    auto* undo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    undo->setContext(Qt::WidgetWithChildrenShortcut);
    connect(undo, &QShortcut::activated, this, Guarded(this, &TfraReview::UndoLast));
}

TfraReview::~TfraReview() = default;

ReviewStore TfraReview::store() const {
    if (!dmMain)
        throw std::logic_error("the review screen needs the data module");
    return ReviewStore(dmMain->conMain);
}

FsrsScheduler TfraReview::scheduler() const {
    FsrsScheduler::Parameters p;
    p.requestRetention = std::clamp(IniOptions().ParamReviewRetention, 70, 99) / 100.0;
    return FsrsScheduler(p);
}

void TfraReview::Start(const QStringList& tiMuIDs) {
    m_ids = tiMuIDs;
    m_position = 0;
    m_done.clear();
    pages->setCurrentIndex(0);
    showCurrent();
    setFocus();
}

QString TfraReview::currentID() const {
    return m_position < m_ids.size() ? m_ids[m_position] : QString();
}

bool TfraReview::answerShown() const {
    return txtAnswer->isVisible() || !btnShowAnswer->isEnabled();
}

QStringList TfraReview::againIDs() const {
    QStringList ids;
    for (const Done& d : m_done)
        if (d.grade == ReviewGrade::Again && !ids.contains(d.id))
            ids << d.id;
    return ids;
}

// Fills a browser with one block of a question: its picture at its own size, or narrower to fit the
// box, and its text.
void TfraReview::showBlock(QTextBrowser* browser, const Block& block) {
    browser->clear();
    QTextDocument* doc = browser->document();
    QTextCursor cursor(doc);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(centred);
    if (!block.picture.isNull()) {
        const QImage image = block.picture.image();
        const QUrl url(QStringLiteral("review:") + block.key);
        doc->addResource(QTextDocument::ImageResource, url, image);
        QTextImageFormat format;
        format.setName(url.toString());
        // The box's own width, less the margins and room for a scroll bar.
        const int room = std::max(100, browser->contentsRect().width() - 40);
        const double scale = std::min(1.0, double(room) / std::max(1, image.width()));
        format.setWidth(image.width() * scale);
        format.setHeight(image.height() * scale);
        cursor.insertImage(format);
        cursor.insertBlock(centred);
    }
    if (!block.text.isEmpty())
        cursor.insertText(TTiMu::Paragraphs(block.text));
}

void TfraReview::showCurrent() {
    if (m_position >= m_ids.size()) {
        showSummary();
        return;
    }
    pages->setCurrentIndex(0);
    lblProgress->setText(QStringLiteral("今日 %1 / %2").arg(m_position + 1).arg(m_ids.size()));
    const TTiMu question(currentID());
    m_shown = {Block{question.pic_TiMu, question.Txt_TiMu, currentID() + QStringLiteral("@0")},
               Block{question.pic_DaAn, question.Txt_DaAn, currentID() + QStringLiteral("@1")}};
    showBlock(txtQuestion, m_shown[0]);
    showBlock(txtAnswer, m_shown[1]);
    txtAnswer->hide();
    btnShowAnswer->setEnabled(true);
    btnShowAnswer->show();
    const std::array<int, 4> days = scheduler().intervals(store().card(currentID()), clock());
    for (int g = 0; g < 4; ++g) {
        btnGrades[g]->setText(QStringLiteral("%1 · %2（%3）")
                                  .arg(QString::fromUtf8(kGradeNames[g]), daysText(days[g]))
                                  .arg(g + 1));
        btnGrades[g]->setEnabled(false);
    }
}

void TfraReview::ShowAnswer() {
    if (currentID().isEmpty())
        return;
    txtAnswer->show();
    btnShowAnswer->setEnabled(false);
    for (QPushButton* b : btnGrades)
        b->setEnabled(true);
}

void TfraReview::Grade(ReviewGrade grade) {
    if (currentID().isEmpty() || btnShowAnswer->isEnabled())
        return; // the answer comes first
    const QDateTime at = clock();
    const ReviewCard before = store().card(currentID());
    store().record(currentID(), before, scheduler().next(before, at, grade), grade, at);
    m_done.push_back({currentID(), before, at, grade});
    ++m_position;
    showCurrent();
}

void TfraReview::UndoLast() {
    if (m_done.empty())
        return;
    const Done last = m_done.back();
    m_done.pop_back();
    store().undo(last.id, last.before, last.at);
    m_position = int(m_ids.indexOf(last.id, 0));
    if (m_position < 0)
        m_position = 0;
    showCurrent();
}

void TfraReview::showSummary() {
    pages->setCurrentIndex(1);
    QString next;
    QDateTime earliest;
    for (const Done& d : m_done) {
        const ReviewCard c = store().card(d.id);
        if (c.due.isValid() && (!earliest.isValid() || c.due < earliest))
            earliest = c.due;
    }
    if (earliest.isValid())
        next = earliest.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
    const int again = int(std::count_if(m_done.begin(), m_done.end(),
                                        [](const Done& d) { return d.grade == ReviewGrade::Again; }));
    lblSummary->setText(m_done.empty() ? QStringLiteral("今天没有要复习的题目。")
                                       : QStringLiteral("本次复习 %1 题，重来 %2 次。\n下次复习：%3")
                                             .arg(m_done.size())
                                             .arg(again)
                                             .arg(next));
    btnPrintAgain->setVisible(!againIDs().isEmpty());
}

bool TfraReview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && !currentID().isEmpty()) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->size().width() != resize->oldSize().width()) {
            if (watched == txtQuestion)
                showBlock(txtQuestion, m_shown[0]);
            else if (watched == txtAnswer)
                showBlock(txtAnswer, m_shown[1]);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfraReview::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus();
}

void TfraReview::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        RunAction([this] { ShowAnswer(); });
        return;
    }
    if (key >= Qt::Key_1 && key <= Qt::Key_4 && !(event->modifiers() & Qt::ControlModifier)) {
        RunAction([this, key] { Grade(ReviewGrade(key - Qt::Key_1 + 1)); });
        return;
    }
    QWidget::keyPressEvent(event);
}
