#pragma once

#include <QString>

class TfraModuleList;

// The library's export action "输出题目（打印或到Word）（Ctrl+E）": the options dialog, the job of the
// chosen range, and its hand-off to the document workspace (through the module's OnExportData) or
// to the Word export. The main window assigns Run to the module's OnExportAction.
class ExportAction {
public:
    static void Run(TfraModuleList& module);
    // Asked when nothing is ticked, before the options dialog: Yes exports the whole list.
    static inline const QString NothingTickedQuestion =
        QStringLiteral("没有勾选任何题目。是否输出列表中的全部题目？");
};
