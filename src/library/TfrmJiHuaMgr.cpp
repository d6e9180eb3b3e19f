/*
 * Lists plans from a Query, either the one passed in or the data module's qryJiHua, through a
 * QueryTableModel that shows only the name column. The grid's current row and the dataset's record
 * number follow each other in both directions. New, rename and delete act on that dataset. OK
 * stores the JiHuaID of the current plan and accepts, and ChoosePlan wraps the dialog to return
 * that ID, or empty text when the dialog is not accepted.
 */
#include "library/TfrmJiHuaMgr.h"

#include "core/DataAccess.h"
#include "core/Query.h"
#include "core/QueryTableModel.h"
#include "ui/ErrorDisplay.h"
#include "ui/MessageBoxes.h"
#include "ui/TdmMain.h"
#include "ui/TfrmMyInputBox.h"

#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Runs in the member initializer, so a missing data module throws before any widget is built.
Query& planDataset(Query* given) {
    if (given)
        return *given;
    if (!dmMain)
        throw std::logic_error("the plan dialog needs the data module");
    return dmMain->qryJiHua;
}

// Yields the date as year-month-day with zero padding; DefaultPlanName appends it to "新计划".
QString today() {
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace

const QString TfrmJiHuaMgr::DeletePlanQuestion =
    QStringLiteral("删除计划不会删除计划中包含的题目\n是否确认要删除当前计划？");

QString TfrmJiHuaMgr::DefaultPlanName() {
    return QStringLiteral("新计划%1").arg(today());
}

bool TfrmJiHuaMgr::NewPlan(Query& plans) {
    const QString name =
        InputText(QStringLiteral("输入框"), QStringLiteral("请输入计划名称"), DefaultPlanName());
    // Cancelling or clearing the input box creates no plan.
    if (name.isEmpty())
        return false;
    // ReloadAt is given the key field and the new plan's ID, as RenamePlan does with the renamed
    // plan's ID.
    ReloadAt(plans, QStringLiteral("JiHuaID"), MainNotebook().addPlan(name, QDate::currentDate()).value());
    return true;
}

bool TfrmJiHuaMgr::RenamePlan(Query& plans) {
    const QString name =
        InputText(QStringLiteral("输入框"), QStringLiteral("请输入计划名称"), DefaultPlanName());
    // The name is asked for first, so with a closed or empty dataset the user still sees the input
    // box, and then nothing changes.
    if (name.isEmpty() || !plans.active() || plans.isEmpty())
        return false;
    // The ID is taken before renaming so that it does not depend on where the dataset stands
    // afterwards.
    const QString id = plans.text(QStringLiteral("JiHuaID"));
    MainNotebook().renamePlan(id, name, QDate::currentDate()).value();
    ReloadAt(plans, QStringLiteral("JiHuaID"), id);
    return true;
}

TfrmJiHuaMgr::TfrmJiHuaMgr(QWidget* parent, Query* plans) : QDialog(parent), m_plans(planDataset(plans)) {
    setObjectName(QStringLiteral("frmJiHuaMgr"));
    setWindowTitle(QStringLiteral("计划（组卷）管理"));
    setWindowFlags(Qt::Tool | Qt::Dialog);
    // An already open dataset keeps its current row, which the grid selects further down.
    if (!m_plans.active())
        m_plans.open();
    btnJiHua_New = new QPushButton(QStringLiteral("新建"), this);
    btnJiHua_Del = new QPushButton(QStringLiteral("删除"), this);
    btnJiHua_Rename = new QPushButton(QStringLiteral("重命名"), this);
    m_model = new QueryTableModel(m_plans, this);
    m_model->setFields({QStringLiteral("JiHuaID"), QStringLiteral("MingCheng"), QStringLiteral("RiQi"),
                        QStringLiteral("IDS")});
    m_model->setHeaderData(1, Qt::Horizontal, QStringLiteral("计划名称"));
    tbViewJiHua = new QTableView(this);
    tbViewJiHua->setObjectName(QStringLiteral("tbViewJiHua"));
    tbViewJiHua->setModel(m_model);
    tbViewJiHua->setSelectionBehavior(QAbstractItemView::SelectRows);
    tbViewJiHua->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tbViewJiHua->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Hides ID, date and IDS, leaving column 1, the name, as the only visible and stretching
    // column.
    for (int hidden : {0, 2, 3})
        tbViewJiHua->setColumnHidden(hidden, true);
    tbViewJiHua->horizontalHeader()->setStretchLastSection(true);
    tbViewJiHua->verticalHeader()->hide();
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);

    auto* top = new QHBoxLayout;
    top->addWidget(btnJiHua_New);
    top->addWidget(btnJiHua_Del);
    top->addWidget(btnJiHua_Rename);
    top->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tbViewJiHua, 1);
    layout->addLayout(bottom);
    resize(360, 420);

    // The grid's focused row is the dataset's current plan.
    connect(tbViewJiHua->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            Guarded([this](const QModelIndex& current) {
                // The record number is compared before it is set, as is the row in the scrolled
                // handler, which stops grid and dataset from re-triggering each other.
                if (current.isValid() && current.row() != m_plans.recNo())
                    m_plans.setRecNo(current.row());
            }));
    // Moves the grid when the dataset moves on its own, for instance after a reload.
    connect(&m_plans, &Query::scrolled, this, [this](int row) {
        const QModelIndex index = m_model->index(row, 1);
        if (index.isValid() && tbViewJiHua->currentIndex().row() != row)
            tbViewJiHua->setCurrentIndex(index);
    });
    // On an empty dataset the record number is negative, and no row is made current.
    if (m_plans.recNo() >= 0)
        tbViewJiHua->setCurrentIndex(m_model->index(m_plans.recNo(), 1));
    connect(btnJiHua_New, &QPushButton::clicked, this, Guarded([this] { NewPlan(m_plans); }));
    connect(btnJiHua_Rename, &QPushButton::clicked, this, Guarded([this] { RenamePlan(m_plans); }));
    connect(btnJiHua_Del, &QPushButton::clicked, this, Guarded(this, &TfrmJiHuaMgr::btnJiHua_DelClick));
    connect(btnOK, &QPushButton::clicked, this, Guarded(this, &TfrmJiHuaMgr::btnOKClick));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmJiHuaMgr::btnOKClick() {
    // With no plan current, the error is shown and the dialog stays open.
    if (m_plans.isEmpty() || m_plans.recNo() < 0) {
        ShowError(QStringLiteral("请指定计划！"));
        return;
    }
    FJiHuaID = m_plans.text(QStringLiteral("JiHuaID"));
    accept();
}

void TfrmJiHuaMgr::btnJiHua_DelClick() {
    if (m_plans.isEmpty() || !AskYesNo(DeletePlanQuestion))
        return;
    // Repaints are held off while the removed row's dataset is closed and reopened, and turned
    // back on in both the success and failure paths before the exception goes on.
    tbViewJiHua->setUpdatesEnabled(false);
    try {
        m_plans.remove();
        m_plans.close();
        m_plans.open();
    } catch (...) {
        tbViewJiHua->setUpdatesEnabled(true);
        throw;
    }
    tbViewJiHua->setUpdatesEnabled(true);
}

QString ChoosePlan(QWidget* parent, Query* plans) {
    TfrmJiHuaMgr dialog(parent, plans);
    // Any result other than Accepted gives empty text, so callers can test isEmpty.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.JiHuaID();
}
