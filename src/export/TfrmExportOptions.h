#pragma once

#include "core/ExportTypes.h"

#include <QDialog>

class CheckGroup;
class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTabBar;

// "输出选项": which blocks of each question go out, from which range, and where to. Three remembered
// presets ("试卷", "资料", "答案") follow the tabs; the ticks of the current tab are stored back
// into the configuration when the tab changes and when the dialog closes.
class TfrmExportOptions : public QDialog {
    Q_OBJECT
public:
    // The dialog's results besides the cancel result.
    static constexpr int ResultPreview = 1; // "打印预览": the document workspace
    static constexpr int ResultWord = 12;   // "输出到Word"
    static constexpr int ResultCancel = 2;  // "取消", Escape or closing the window

    explicit TfrmExportOptions(QWidget* parent = nullptr);

    // The set built from the ticks as they stand: item n means the option of ordinal n.
    TExportOptions ExportOptions() const;
    // 0: every listed question; 1: the ticked ones.
    int Range() const;

    // Positions (from 0) of ticked items to the set; positions past the last option add nothing.
    static TExportOptions OptionsFromPositions(const QList<int>& positions);
    // The configuration property holding the preset of tab index.
    static QString PresetName(int tab);

    QTabBar* tabCtrlContentOptions;
    QGroupBox* grpContent;
    CheckGroup* chkGrpExoprt;
    QGroupBox* radioGrpRange;
    QRadioButton* radioAll;
    QRadioButton* radioTicked;
    QPushButton* btnExport_Preview;
    QPushButton* btnExport_Word;
    QPushButton* btnExport_Cancel;

    void done(int result) override;
    void reject() override;

private:
    void storePreset(int tab);
    void applyPreset(int tab);
    void exportTo(int result);
    QList<int> checkedPositions() const;

    QButtonGroup* m_range;
    int m_currentTab = 0;
};
