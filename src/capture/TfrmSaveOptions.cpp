/*
 * Lets the user pick a grade, term and subject (together a category) and a directory in that
 * category's tree, and on OK records them as the current choices in the options. Each change of
 * the three combo boxes looks up the category's ID and rebuilds the tree from a new query over its
 * JieGou rows. The tree model is built over m_query, so the view is detached and the model
 * destroyed before the query is replaced. A category ID that is not yet in FenLei gets a fresh ID
 * and is only written on OK. SelectSaveDestination runs the dialog modally and returns the chosen
 * directory's key.
 */
#include "capture/TfrmSaveOptions.h"

#include "capture/DirectoryTreeView.h"
#include "core/DataAccess.h"
#include "core/DirectoryTreeModel.h"
#include "core/Query.h"
#include "core/TIniOptions.h"
#include "ui/ErrorDisplay.h"
#include "ui/ListHelpers.h"
#include "ui/MessageBoxes.h"
#include "ui/TdmMain.h"
#include "ui/TfrmMyInputBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

TfrmSaveOptions::TfrmSaveOptions(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSaveOptions"));
    setWindowTitle(QStringLiteral("保存选项"));
    // A tool window without border icons.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Kept so that Cancel can restore the category ID, which every lookup in GetFenLeiID
    // overwrites in the options.
    oFenLeiID = IniOptions().ConstCurFenLeiID;

    auto* range = new QGroupBox(QStringLiteral("题目所属范围"), this);
    auto* rangeGrid = new QGridLayout(range);
    // box and button are references to the members, so the new widgets land in cbbNianJi and the
    // others; the click handler captures the pointer after it is assigned.
    auto addRow = [&](int row, const QString& caption, QComboBox*& box, QPushButton*& button,
                      QStringListModel* model, const char* boxName, const char* buttonName) {
        box = SharedListCombo(range, model);
        box->setObjectName(QString::fromLatin1(boxName));
        button = new QPushButton(QStringLiteral("新增"), range);
        button->setObjectName(QString::fromLatin1(buttonName));
        button->setAutoDefault(false);
        rangeGrid->addWidget(new QLabel(caption, range), row, 0);
        rangeGrid->addWidget(box, row, 1);
        rangeGrid->addWidget(button, row, 2);
        connect(button, &QPushButton::clicked, this, Guarded([this, box] { NewListItem(box); }));
    };
    // Without dmMain the combo boxes get a null model.
    addRow(0, QStringLiteral("年级"), cbbNianJi, btnNewNianJi, dmMain ? &dmMain->cbbItemNianJi : nullptr,
           "cbbNianJi", "btnNewNianJi");
    addRow(1, QStringLiteral("学期"), cbbXueQi, btnNewXueQi, dmMain ? &dmMain->cbbItemXueQi : nullptr,
           "cbbXueQi", "btnNewXueQi");
    addRow(2, QStringLiteral("学科"), cbbXueKe, btnNewXueKe, dmMain ? &dmMain->cbbItemXueKe : nullptr,
           "cbbXueKe", "btnNewXueKe");

    auto* dirs = new QGroupBox(QStringLiteral("题目保存目录"), this);
    auto* dirLayout = new QVBoxLayout(dirs);
    auto* dirButtons = new QHBoxLayout;
    auto makeButton = [&](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, dirs);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        dirButtons->addWidget(b);
        return b;
    };
    btnAddDir = makeButton(QStringLiteral("添加目录"), "btnAddDir");
    btnAddDir->setProperty("tag", 0);
    btnAddSubDir = makeButton(QStringLiteral("添加下级目录"), "btnAddSubDir");
    btnAddSubDir->setProperty("tag", 1);
    btnEditDir = makeButton(QStringLiteral("修改目录名称"), "btnEditDir");
    dirLayout->addLayout(dirButtons);
    connect(btnAddDir, &QPushButton::clicked, this, Guarded([this] { AddDir(0); }));
    connect(btnAddSubDir, &QPushButton::clicked, this, Guarded([this] { AddDir(1); }));
    connect(btnEditDir, &QPushButton::clicked, this, Guarded(this, &TfrmSaveOptions::EditDir));

    auto* findRow = new QHBoxLayout;
    findRow->addWidget(new QLabel(QStringLiteral("查找目录"), dirs));
    btnEdtFindMuLu = new QLineEdit(dirs);
    btnEdtFindMuLu->setObjectName(QStringLiteral("btnEdtFindMuLu"));
    findRow->addWidget(btnEdtFindMuLu, 1);
    btnFindClear = new QToolButton(dirs);
    btnFindClear->setText(QStringLiteral("×"));
    btnFindClear->setToolTip(QStringLiteral("清除"));
    btnFind = new QToolButton(dirs);
    btnFind->setText(QStringLiteral("查找"));
    btnFind->setToolTip(QStringLiteral("查找"));
    findRow->addWidget(btnFindClear);
    findRow->addWidget(btnFind);
    dirLayout->addLayout(findRow);
    connect(btnFindClear, &QToolButton::clicked, btnEdtFindMuLu, &QLineEdit::clear);
    // Without Finding set, each search starts from the top; with it, each continues after the
    // current node.
    connect(btnFind, &QToolButton::clicked, this, Guarded(this, &TfrmSaveOptions::FindDir));
    // Enter in the search box searches: the find button is the default there.
    connect(btnEdtFindMuLu, &QLineEdit::returnPressed, this, Guarded(this, &TfrmSaveOptions::FindDir));
    // Any edit to the search text makes the next search start from the top again.
    connect(btnEdtFindMuLu, &QLineEdit::textChanged, this, [this] { Finding = false; });

    treeLstMuLu = new DirectoryTreeView(dirs);
    treeLstMuLu->setObjectName(QStringLiteral("treeLstMuLu"));
    treeLstMuLu->setHeaderHidden(true);
    dirLayout->addWidget(treeLstMuLu, 1);

    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, Guarded(this, &TfrmSaveOptions::btnOKClick));
    connect(btnCancel, &QPushButton::clicked, this, Guarded(this, &TfrmSaveOptions::btnCancelClick));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(range);
    layout->addWidget(dirs, 1);
    layout->addLayout(buttons);
    resize(420, 560);

    const TIniOptions& o = IniOptions();
    // The texts are set before any handler is connected, so this does not trigger a category
    // lookup.
    cbbNianJi->setEditText(o.ConstCurNianJi);
    cbbXueQi->setEditText(o.ConstCurXueQi);
    cbbXueKe->setEditText(o.ConstCurXueKe);
}

TfrmSaveOptions::~TfrmSaveOptions() {
    // The view lets go of the model before the model and its query go.
    treeLstMuLu->setModel(nullptr);
}

void TfrmSaveOptions::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centring and loading happen on the first show only; showing the dialog again keeps the
    // user's tree state.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    // The tree is loaded before the combo handlers are connected, so the first load runs once and
    // not once per combo box.
    GetJieGouData(GetFenLeiID());
    attachComboHandlers();
}

void TfrmSaveOptions::attachComboHandlers() {
    for (QComboBox* box : {cbbNianJi, cbbXueQi, cbbXueKe})
        connect(box, &QComboBox::currentTextChanged, this, Guarded([this] { GetJieGouData(GetFenLeiID()); }));
}

QString TfrmSaveOptions::GetFenLeiID() {
    auto q = OpenQuery(QStringLiteral("select * from FenLei where nianji=? and xueqi=? and xueke=?"),
                       {ListedText(cbbNianJi, IniOptions().ConstCurNianJi),
                        ListedText(cbbXueQi, IniOptions().ConstCurXueQi),
                        ListedText(cbbXueKe, IniOptions().ConstCurXueKe)});
    // An unknown combination gets a new ID; its FenLei row is written only by HandleFenLei on OK.
    const QString id = q->isEmpty() ? NewID() : q->text(QStringLiteral("FenLeiID"));
    // Every lookup stores the ID in the options, which is why Cancel restores oFenLeiID.
    IniOptions().ConstCurFenLeiID = id;
    return id;
}

void TfrmSaveOptions::GetJieGouData(const QString& FenLeiID) {
    treeLstMuLu->setUpdatesEnabled(false);
    // The view lets go of the model before the model is destroyed, and the model goes before the
    // query it reads is replaced.
    treeLstMuLu->setModel(nullptr);
    m_model.reset();
    m_query = OpenQuery(QStringLiteral("select * from JieGou where FenLeiID=?"), {FenLeiID});
    m_model =
        std::make_unique<DirectoryTreeModel>(*m_query, QStringLiteral("JieGouID"), QStringLiteral("PID"));
    m_model->setFields({QStringLiteral("JieGou")});
    treeLstMuLu->setModel(m_model.get());
    // The last used directory is focused when it belongs to this category.
    focusKey(IniOptions().ConstCurMuLuID);
    treeLstMuLu->setUpdatesEnabled(true);
}

void TfrmSaveOptions::focusKey(const QString& key) {
    if (!m_model)
        return;
    // A key from another category, or an empty one, is not in the tree: nothing is focused and the
    // query's row stays where it is.
    const QModelIndex at = m_model->indexOfKey(key);
    if (!at.isValid())
        return;
    // The dataset's current row follows the focused node, so later reads of the query (AddDir,
    // EditDir, btnOKClick) see this record.
    m_query->locate(QStringLiteral("JieGouID"), key);
    for (QModelIndex p = at.parent(); p.isValid(); p = p.parent())
        treeLstMuLu->expand(p);
    treeLstMuLu->setCurrentIndex(at);
}

QString TfrmSaveOptions::focusedKey() const {
    return m_model ? m_model->keyOf(treeLstMuLu->currentIndex()) : QString();
}

void TfrmSaveOptions::NewListItem(QComboBox* box) {
    const QString item = InputText(QStringLiteral("输入窗"), QStringLiteral("请输入新增项"));
    if (!item.isEmpty()) {
        TIniOptions& o = IniOptions();
        // Any box other than the grade and term boxes adds to the subject list.
        QString& list = box == cbbNianJi ? o.ConstNianJi : box == cbbXueQi ? o.ConstXueQi : o.ConstXueKe;
        // The new item is appended to the stored comma-separated list.
        list = list + u',' + item;
    }
    // The refresh must not change the chosen texts (and with them the category) behind the user.
    const QString nianJi = cbbNianJi->currentText(), xueQi = cbbXueQi->currentText(),
                  xueKe = cbbXueKe->currentText();
    {
        // The blockers keep currentTextChanged from reloading the tree while the lists are
        // rebuilt, and the saved texts are put back before the signals resume.
        const QSignalBlocker b1(cbbNianJi), b2(cbbXueQi), b3(cbbXueKe);
        if (dmMain)
            dmMain->InitConsts();
        cbbNianJi->setEditText(nianJi);
        cbbXueQi->setEditText(xueQi);
        cbbXueKe->setEditText(xueKe);
    }
}

void TfrmSaveOptions::AddDir(int tag) {
    if (!m_query)
        return;
    const QString name =
        InputText(QStringLiteral("输入框"), QStringLiteral("请输入目录名称"), QStringLiteral("新目录"));
    if (name.isEmpty())
        return;
    QString parent = Notebook::RootDirectory;
    const QString focused = focusedKey();
    // With a dataset, a focused key and that key located: tag 0 adds a sibling under the focused
    // row's PID, tag 1 a child of the focused row. Otherwise the new directory goes to the root.
    if (m_query->recordCount() > 0 && !focused.isEmpty() &&
        m_query->locate(QStringLiteral("JieGouID"), focused))
        parent = tag == 0 ? m_query->text(QStringLiteral("PID")) : focused;
    // The directory is added under the current category ID, which may not have a FenLei row yet.
    const QString id = MainNotebook().addDirectory(parent, IniOptions().ConstCurFenLeiID, name).value();
    showDirectory(id);
}

void TfrmSaveOptions::EditDir() {
    const QString key = focusedKey();
    // Renaming needs a focused directory that the query can locate; otherwise the click does
    // nothing.
    if (!m_query || m_query->isEmpty() || key.isEmpty() || !m_query->locate(QStringLiteral("JieGouID"), key))
        return;
    // The input box starts with the directory's present name; an empty answer leaves it unchanged.
    const QString name = InputText(QStringLiteral("输入框"), QStringLiteral("请录入新名称"),
                                   m_query->text(QStringLiteral("JieGou")));
    if (name.isEmpty())
        return;
    MainNotebook().renameDirectory(key, name).value();
    showDirectory(key);
}

void TfrmSaveOptions::showDirectory(const QString& key) {
    // The tree is rebuilt from the reloaded dataset: painted once, opened again down to the key.
    treeLstMuLu->setUpdatesEnabled(false);
    // The guard turns painting back on even when the reload or the focusing throws.
    const auto enable = qScopeGuard([this] { treeLstMuLu->setUpdatesEnabled(true); });
    ReloadAt(*m_query, QStringLiteral("JieGouID"), key);
    focusKey(key);
}

void TfrmSaveOptions::FindDir() {
    if (!m_model || NodeCount(*m_model) == 0)
        return;
    // Example: on a repeated search with the current node at absolute position 7, the search
    // starts after 7; on a first search it starts after -1, that is, from the top.
    const int after = Finding ? AbsolutePosition(treeLstMuLu->currentIndex()) : -1;
    Finding = true;
    FindTreeNode(*treeLstMuLu, 0, btnEdtFindMuLu->text(), after);
}

void TfrmSaveOptions::btnOKClick() {
    // A category without directories cannot be chosen; the dialog stays open.
    if (!m_query || m_query->isEmpty()) {
        ShowError(QStringLiteral("请指定要保存到的目录！"));
        return;
    }
    // The focused node wins; otherwise the query's current row gives the key.
    FJieGouID = focusedKey();
    if (FJieGouID.isEmpty()) {
        // Nothing focused: the dataset's current row, as the tree would report it.
        FJieGouID = m_query->text(QStringLiteral("JieGouID"));
    }
    // The category is written before the options are updated so that the stored directory belongs
    // to an existing FenLei row.
    HandleFenLei();
    TIniOptions& o = IniOptions();
    o.ConstCurNianJi = ListedText(cbbNianJi, o.ConstCurNianJi);
    o.ConstCurXueKe = ListedText(cbbXueKe, o.ConstCurXueKe);
    o.ConstCurXueQi = ListedText(cbbXueQi, o.ConstCurXueQi);
    o.ConstCurMuLuID = FJieGouID;
    accept();
}

void TfrmSaveOptions::HandleFenLei() {
    const QString id = IniOptions().ConstCurFenLeiID;
    auto q = OpenQuery(QStringLiteral("select * from FenLei where FenLeiID=?"), {id});
    // An existing category is left as it is; only a newly made ID is inserted.
    if (!q->isEmpty())
        return;
    const TIniOptions& o = IniOptions();
    const QString nianJi = ListedText(cbbNianJi, o.ConstCurNianJi),
                  xueQi = ListedText(cbbXueQi, o.ConstCurXueQi),
                  xueKe = ListedText(cbbXueKe, o.ConstCurXueKe);
    MainNotebook().addCategory(id, nianJi, xueQi, xueKe).value();
}

void TfrmSaveOptions::btnCancelClick() {
    // Cancel puts back the category ID that was current when the dialog was built.
    IniOptions().ConstCurFenLeiID = oFenLeiID;
    reject();
}

void TfrmSaveOptions::keyPressEvent(QKeyEvent* event) {
    // Esc closes as Cancel but keeps the category last looked up.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

QString SelectSaveDestination(QWidget* parent) {
    TfrmSaveOptions dialog(parent);
    // An empty string means the dialog was cancelled or closed with Esc.
    return dialog.exec() == QDialog::Accepted ? dialog.JieGouID() : QString();
}
