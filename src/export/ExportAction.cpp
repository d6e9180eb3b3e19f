#include "export/ExportAction.h"

#include "core/ExportTypes.h"
#include "export/TfrmExportOptions.h"
#include "export/WordExport.h"
#include "library/TfraModuleList.h"
#include "ui/MessageBoxes.h"

#include <QRadioButton>
#include <memory>

void ExportAction::Run(TfraModuleList& module) {
    // With nothing ticked the pupil hears so before choosing any options: the whole list, or nothing.
    const bool nothingTicked = module.ModuleListCheckedIDs(false).isEmpty();
    if (nothingTicked && !AskYesNo(NothingTickedQuestion))
        return;
    TfraModuleBase::PopupGuard popup(module);
    TfrmExportOptions dialog(&module);
    if (nothingTicked)
        dialog.radioAll->setChecked(true);
    const int result = dialog.exec();
    if (result == TfrmExportOptions::ResultCancel || result == QDialog::Rejected)
        return;
    auto job = std::make_unique<TExportContent>();
    job->Options = dialog.ExportOptions();
    job->Items = module.ExportItems(dialog.Range());
    if (job->Items.isEmpty()) {
        ShowWarning(QStringLiteral("没有选择任何内容，无法输出！"));
        return;
    }
    if (result == TfrmExportOptions::ResultPreview) {
        // The workspace takes the job's contents; the job itself ends here.
        if (module.OnExportData)
            module.OnExportData(job->Items, job->Options.bits());
    } else if (result == TfrmExportOptions::ResultWord) {
        WordExport::Export2Word(std::move(job));
    }
}
