/*
 * Lists the given category dataset with a tick column. Merge collects the ticked category IDs,
 * asks for confirmation, and has the notebook fold every ticked category into the first one. It
 * then reopens the dataset and puts it back on a sensible row. dataChanged tells the caller that
 * the database changed.
 */
#include "library/TfrmMergeFenLei.h"

#include "core/Query.h"
#include "core/QueryTableModel.h"
#include "ui/ErrorDisplay.h"
#include "ui/ListHelpers.h"
#include "ui/MessageBoxes.h"
#include "ui/TdmMain.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TfrmMergeFenLei::TfrmMergeFenLei(Query& categories, QWidget* parent)
    : QDialog(parent), m_categories(categories) {
    setObjectName(QStringLiteral("frmMergeFenLei"));
    setWindowTitle(QStringLiteral("分类合并"));
    setWindowFlags(Qt::Tool | Qt::Dialog);
    if (!m_categories.active())
        m_categories.open();
    m_model = new QueryTableModel(m_categories, this);
    m_model->setFields({QStringLiteral("FenLeiID"), QStringLiteral("MingCheng")});
    m_model->setHeaderData(1, Qt::Horizontal, QStringLiteral("分类名称"));
    // The tick column becomes logical column 2, which grdColSel_FenLei names.
    m_model->addCheckColumn();
    tbViewFenLei = new QTableView(this);
    tbViewFenLei->setObjectName(QStringLiteral("tbViewFenLei"));
    tbViewFenLei->setModel(m_model);
    tbViewFenLei->setSelectionBehavior(QAbstractItemView::SelectRows);
    tbViewFenLei->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tbViewFenLei->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbViewFenLei->setColumnHidden(0, true);
    // Only the visual order changes: the tick column is shown first but stays logical column 2,
    // which GetCheckedKeys is given.
    tbViewFenLei->horizontalHeader()->moveSection(grdColSel_FenLei(), 0);
    tbViewFenLei->setColumnWidth(grdColSel_FenLei(), 30);
    tbViewFenLei->horizontalHeader()->setStretchLastSection(true);
    tbViewFenLei->verticalHeader()->hide();
    btnMerge = new QPushButton(QStringLiteral("合并"), this);
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnMerge);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbViewFenLei, 1);
    layout->addLayout(buttons);
    resize(360, 420);
    connect(btnMerge, &QPushButton::clicked, this, Guarded(this, &TfrmMergeFenLei::actMergeExecute));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
}

void TfrmMergeFenLei::actMergeExecute() {
    QStringList keys = GetCheckedKeys(*m_model, grdColSel_FenLei(), 0, false, true);
    // Fewer than two ticked categories leave nothing to merge, so only a warning is shown.
    if (keys.size() < 2) {
        ShowWarning(QStringLiteral("请选取两个或两个以上要合并的分类！"));
        return;
    }
    if (!AskYesNo(QStringLiteral(
            "合并分类将把所有勾选分类的内容合并到第一个勾选项中，\n其余的分类将会被删除，是否继续？")))
        return;
    // With A, B and C ticked, A survives and B and C are passed to mergeCategories.
    const QString survivor = keys.takeFirst();
    const QString current =
        m_categories.recNo() >= 0 ? m_categories.text(QStringLiteral("FenLeiID")) : QString();
    dmMain->notebook.mergeCategories(survivor, keys).value();
    // Set as soon as the merge returns, so it holds even if the reload below throws.
    dataChanged = true;
    m_categories.close();
    m_categories.open();
    // Back to the row that was current; when it was merged away, to the survivor.
    if (!m_categories.locate(QStringLiteral("FenLeiID"), current))
        m_categories.locate(QStringLiteral("FenLeiID"), survivor);
}
