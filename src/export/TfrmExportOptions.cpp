/*
 * Builds the export options dialog: a tab bar picks one of three presets, a check group holds the
 * content items and two radio buttons set the range. Each preset is a configuration text property
 * listing checked captions; the ticks are written back for the tab being left and, when the dialog
 * ends, for the current tab, and the new tab's list is then applied. The range goes to the
 * configuration as soon as a button becomes checked. The export buttons close the dialog only when
 * at least one item is ticked.
 */
#include "export/TfrmExportOptions.h"

#include "core/TIniOptions.h"
#include "ui/CheckGroup.h"
#include "ui/ErrorDisplay.h"
#include "ui/ListHelpers.h"
#include "ui/MessageBoxes.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {
// Indexed by tab position: the order must match the tab captions added in the constructor.
const char* const kPresetNames[] = {"ExportOptionsShiJuan", "ExportOptionsZiLiao", "ExportOptionsDaAn"};
constexpr int kTabWidth = 98;
} // namespace

TfrmExportOptions::TfrmExportOptions(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmExportOptions"));
    setWindowTitle(QStringLiteral("输出选项"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    tabCtrlContentOptions = new QTabBar(this);
    tabCtrlContentOptions->setObjectName(QStringLiteral("tabCtrlContentOptions"));
    for (const char* caption : {"试卷", "资料", "答案"})
        tabCtrlContentOptions->addTab(QString::fromUtf8(caption));
    // Every tab gets the same fixed width of 98 px.
    tabCtrlContentOptions->setStyleSheet(QStringLiteral("QTabBar::tab { width: %1px; }").arg(kTabWidth));

    grpContent = new QGroupBox(QStringLiteral("输出内容选项"), this);
    chkGrpExoprt = new CheckGroup(grpContent, 4);
    chkGrpExoprt->setObjectName(QStringLiteral("chkGrpExoprt"));
    (new QVBoxLayout(grpContent))->addWidget(chkGrpExoprt);

    radioGrpRange = new QGroupBox(QStringLiteral("输出范围"), this);
    radioGrpRange->setObjectName(QStringLiteral("radioGrpRange"));
    radioAll = new QRadioButton(QStringLiteral("全部题目"), radioGrpRange);
    radioTicked = new QRadioButton(QStringLiteral("所选题目"), radioGrpRange);
    m_range = new QButtonGroup(this);
    m_range->addButton(radioAll, 0);
    m_range->addButton(radioTicked, 1);
    auto* rangeLayout = new QHBoxLayout(radioGrpRange);
    rangeLayout->addWidget(radioAll);
    rangeLayout->addWidget(radioTicked);

    btnExport_Preview = new QPushButton(QStringLiteral("打印预览"), this);
    btnExport_Word = new QPushButton(QStringLiteral("输出到Word"), this);
    btnExport_Cancel = new QPushButton(QStringLiteral("取消"), this);
    // No button becomes default, so Enter in the dialog starts no export.
    for (QPushButton* b : {btnExport_Preview, btnExport_Word, btnExport_Cancel})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnExport_Preview);
    buttons->addWidget(btnExport_Word);
    buttons->addWidget(btnExport_Cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabCtrlContentOptions);
    layout->addWidget(grpContent);
    layout->addWidget(radioGrpRange);
    layout->addLayout(buttons);

    // Opening: the items from Content, the first preset ticked, the range from the configuration.
    const TIniOptions& o = IniOptions();
    // Items are filled before the preset is applied, since a preset only ticks items by caption.
    // All this happens before the signals are connected, so no store writes half-loaded ticks into
    // a preset.
    SetCheckGroupItems(*chkGrpExoprt, o.ExportOptionsContent);
    tabCtrlContentOptions->setCurrentIndex(0);
    applyPreset(0);
    (o.ExportOptionsRange ? radioTicked : radioAll)->setChecked(true);

    // The ticks of the tab being left are stored under its old index before m_currentTab moves on
    // and the new tab's list replaces them.
    connect(tabCtrlContentOptions, &QTabBar::currentChanged, this, Guarded([this](int tab) {
                storePreset(m_currentTab);
                m_currentTab = tab;
                applyPreset(tab);
            }));
    connect(m_range, &QButtonGroup::idToggled, this, Guarded([](int id, bool checked) {
                // Both buttons report a toggle; only the one becoming checked writes, so the
                // setting changes once, to true for the ticked range (id 1).
                if (checked)
                    IniOptions().ExportOptionsRange = id == 1;
            }));
    connect(btnExport_Preview, &QPushButton::clicked, this, Guarded([this] { exportTo(ResultPreview); }));
    connect(btnExport_Word, &QPushButton::clicked, this, Guarded([this] { exportTo(ResultWord); }));
    // Cancel skips the tick check of exportTo but still passes through done, which stores the
    // preset.
    connect(btnExport_Cancel, &QPushButton::clicked, this, [this] { done(ResultCancel); });
}

QString TfrmExportOptions::PresetName(int tab) {
    // Out-of-range tabs are clamped: -1 maps to the first preset and 5 to the third.
    return QString::fromLatin1(kPresetNames[qBound(0, tab, 2)]);
}

void TfrmExportOptions::storePreset(int tab) {
    IniOptions().setTextProperty(PresetName(tab), GetCheckedCaptions(*chkGrpExoprt));
}

void TfrmExportOptions::applyPreset(int tab) {
    CheckItemsByCaptions(*chkGrpExoprt, IniOptions().textProperty(PresetName(tab)));
}

// Positions outside 0 to ExportOptionCount-1 are skipped, so {0, 2, 99} gives the options of
// ordinals 0 and 2.
TExportOptions TfrmExportOptions::OptionsFromPositions(const QList<int>& positions) {
    TExportOptions set;
    for (int n : positions)
        if (n >= 0 && n < ExportOptionCount)
            set.include(TExportAllOptions(n));
    return set;
}

QList<int> TfrmExportOptions::checkedPositions() const {
    QList<int> positions;
    // Only fully checked items count; partly checked ones are left out.
    for (int i = 0; i < chkGrpExoprt->count(); ++i)
        if (chkGrpExoprt->state(i) == Qt::Checked)
            positions << i;
    return positions;
}

TExportOptions TfrmExportOptions::ExportOptions() const {
    return OptionsFromPositions(checkedPositions());
}

int TfrmExportOptions::Range() const {
    // checkedId is -1 when no button is checked; that reads as 0, every question.
    return qMax(0, m_range->checkedId());
}

void TfrmExportOptions::exportTo(int result) {
    // Without a tick the error is shown and the dialog stays open.
    if (checkedPositions().isEmpty()) {
        ShowError(QStringLiteral("至少要指定一项输出内容！"));
        return;
    }
    done(result);
}

// Every way out (the buttons, Escape, the window's close box) stores the current tab's ticks.
void TfrmExportOptions::done(int result) {
    // The store comes before QDialog::done, while the check group still shows the ticks of
    // m_currentTab.
    storePreset(m_currentTab);
    QDialog::done(result);
}

void TfrmExportOptions::reject() {
    // Mapped to ResultCancel rather than QDialog's own rejected code.
    done(ResultCancel);
}
