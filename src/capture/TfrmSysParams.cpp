/*
 * Builds the system-parameter dialog: a vertical tab bar beside one plain-text memo that shows one
 * configured list at a time, a row of ink-colour check boxes, and OK/Cancel. m_tab holds the tab
 * whose list is in the memo. On a tab change, storeTab(m_tab) first writes the memo back to the
 * property of the tab being left, then loadTab fills the memo from the new one, so TabCaptions and
 * TabProperties() must stay in the same order. Lists move between the option property and the memo
 * as Loose comma text, one item per line. OK stores the current tab and the ticked colours, then
 * asks dmMain, when there is one, to rebuild its constants.
 */
#include "capture/TfrmSysParams.h"

#include "core/CommaText.h"
#include "core/TIniOptions.h"
#include "paper/InkColours.h"
#include "ui/ErrorDisplay.h"
#include "ui/TdmMain.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {
// The colours of the check boxes, left to right.
constexpr InkColour kInkColours[] = {InkColour::Red, InkColour::Blue, InkColour::Green, InkColour::Purple};

// Matched to TabProperties() by index, so a new tab needs an entry at the same position in both
// lists.
const QStringList TabCaptions = {QStringLiteral("错误原因"), QStringLiteral("题型"), QStringLiteral("年级"),
                                 QStringLiteral("学期"), QStringLiteral("学科")};

// The memo's lines; the line break after the last line does not make an empty item.
QStringList memoLines(const QPlainTextEdit& memo) {
    QString text = memo.toPlainText();
    // An empty memo gives no items; split would otherwise return a list holding one empty string.
    if (text.isEmpty())
        return {};
    // Example: "a\nb\n" is chopped to "a\nb" and gives {a, b}, while "a\n\nb" keeps its empty
    // middle item.
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.split(u'\n');
}
} // namespace

const QStringList& TfrmSysParams::TabProperties() {
    // A function-local static, built on the first call and shared by loadTab and storeTab.
    static const QStringList properties = {QStringLiteral("ConstChuCuoYY"), QStringLiteral("ConstTiXing"),
                                           QStringLiteral("ConstNianJi"), QStringLiteral("ConstXueQi"),
                                           QStringLiteral("ConstXueKe")};
    return properties;
}

TfrmSysParams::TfrmSysParams(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSysParams"));
    setWindowTitle(QStringLiteral("系统参数设置"));
    setWindowFlag(Qt::Tool);
    tabCtrlParams = new QTabBar(this);
    tabCtrlParams->setObjectName(QStringLiteral("tabCtrlParams"));
    tabCtrlParams->setShape(QTabBar::RoundedWest);
    tabCtrlParams->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 32px; }"));
    mmoParams = new QPlainTextEdit(this);
    mmoParams->setObjectName(QStringLiteral("mmoParams"));
    mmoParams->setLineWrapMode(QPlainTextEdit::NoWrap);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(false);
    btnOK->setAutoDefault(false); // Enter makes a new line in the memo
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Not auto-default either, so Enter in the memo cannot trigger Cancel.
    btnCancel->setAutoDefault(false);

    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(0);
    tabs->addWidget(tabCtrlParams, 0, Qt::AlignTop);
    tabs->addWidget(mmoParams, 1);
    auto* inkBox = new QGroupBox(QStringLiteral("去除笔迹的颜色"), this);
    inkBox->setObjectName(QStringLiteral("grpInkColours"));
    auto* inkRow = new QHBoxLayout(inkBox);
    // Each box starts ticked when its colour appears in the stored setting.
    const QList<InkColour> ticked = InkColours::fromSetting(IniOptions().ParamInkColors);
    for (InkColour colour : kInkColours) {
        auto* box = new QCheckBox(InkColours::caption(colour), inkBox);
        box->setChecked(ticked.contains(colour));
        inkRow->addWidget(box);
        chkInkColours << box;
        // Every toggle recounts the ticked boxes, so the lock moves with the ticks.
        connect(box, &QCheckBox::toggled, this, Guarded([this] { keepOneColour(); }));
    }
    inkRow->addStretch(1);
    // Run once after all boxes exist, so a setting with a single colour starts with that box
    // disabled. With no colour ticked, every box stays enabled.
    keepOneColour();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tabs, 1);
    layout->addWidget(inkBox);
    layout->addLayout(buttons);
    resize(440, 420);

    for (const QString& caption : TabCaptions)
        tabCtrlParams->addTab(caption);
    tabCtrlParams->setCurrentIndex(0);
    // The connection below is made only after the tabs exist and tab 0 is loaded by hand. The
    // signals that addTab emits while the bar fills therefore trigger no store or load, and m_tab
    // stays -1 until this call.
    loadTab(0);
    // Leaving a tab stores its list; the change is always allowed.
    connect(tabCtrlParams, &QTabBar::currentChanged, this, Guarded([this](int index) {
                // m_tab still holds the tab being left here. loadTab then moves it to the new
                // index.
                storeTab(m_tab);
                loadTab(index);
            }));
    connect(btnOK, &QPushButton::clicked, this, Guarded([this] {
                // The visible tab's edits have not been written yet, so they are stored before the
                // constants are rebuilt.
                storeTab(m_tab);
                QList<InkColour> colours;
                // Box i matches kInkColours[i] because the boxes were appended in that array's
                // order.
                for (int i = 0; i < chkInkColours.size(); ++i)
                    if (chkInkColours[i]->isChecked())
                        colours << kInkColours[i];
                IniOptions().ParamInkColors = InkColours::toSetting(colours);
                // Without dmMain the settings are still written, but the in-memory constants are
                // not rebuilt.
                if (dmMain)
                    dmMain->InitConsts();
                accept();
            }));
    // Reject reads neither the memo nor the check boxes, so nothing more is written.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSysParams::keepOneColour() {
    // Example: with only Red ticked, the count is 1 and Red is disabled. Ticking Blue makes it 2,
    // and both become enabled again.
    int ticked = 0;
    for (const QCheckBox* box : chkInkColours)
        ticked += box->isChecked() ? 1 : 0;
    for (QCheckBox* box : chkInkColours)
        box->setEnabled(!(ticked == 1 && box->isChecked()));
}

void TfrmSysParams::loadTab(int index) {
    // m_tab is set before the range check, so a later storeTab of an out-of-range index writes
    // nothing. In that case the memo keeps its old text.
    m_tab = index;
    if (index < 0 || index >= TabProperties().size())
        return;
    const QStringList items =
        CommaText::split(IniOptions().textProperty(TabProperties()[index]), CommaText::Mode::Loose);
    mmoParams->setPlainText(items.join(u'\n'));
}

void TfrmSysParams::storeTab(int index) {
    if (index < 0 || index >= TabProperties().size())
        return;
    // Joined with the same Loose mode that loadTab splits with, so a list that is loaded and
    // stored unchanged keeps its items.
    IniOptions().setTextProperty(TabProperties()[index],
                                 CommaText::join(memoLines(*mmoParams), CommaText::Mode::Loose));
}
