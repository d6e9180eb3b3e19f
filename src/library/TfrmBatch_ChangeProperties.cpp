/*
 * Shows four rows, each pairing a tick box with a value editor: level, keywords, error reason and
 * question type. choice() copies the widgets into a Choice, and BuildAssignments turns the ticked
 * entries into a comma-joined assignment list with one positional parameter per entry, in the same
 * order. updateSQLContent runs both steps. OK accepts the dialog and Cancel rejects it, while
 * Enter in any control only moves the focus on.
 */
#include "library/TfrmBatch_ChangeProperties.h"

#include "ui/TdmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {
// A drop-down over a shared list: typing picks among its items only.
QComboBox* sharedListBox(QStringListModel* items, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setEditable(false);
    if (items)
        box->setModel(items);
    // Nothing is preselected, so an untouched box reads as empty text, which BuildAssignments
    // skips even when ticked.
    box->setCurrentIndex(-1);
    return box;
}

QFrame* line(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}
} // namespace

TfrmBatch_ChangeProperties::TfrmBatch_ChangeProperties(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmBatch_ChangeProperties"));
    setWindowTitle(QStringLiteral("批量更改题目属性（勾选要更改的项，并填入相应值）"));
    setWindowFlags(Qt::Tool | Qt::Dialog);
    chkLevel = new QCheckBox(QStringLiteral("层级"), this);
    spinEdtLevel = new QSpinBox(this);
    spinEdtLevel->setRange(-1000000, 1000000); // the dialog sets no bounds of its own
    spinEdtLevel->setValue(1);
    chkDescription = new QCheckBox(QStringLiteral("关 键 字"), this);
    txtEdtDescription = new QLineEdit(this);
    chkChuCuoYY = new QCheckBox(QStringLiteral("出错原因"), this);
    cbbChuCuoYY = sharedListBox(dmMain ? &dmMain->cbbItemYuanYin : nullptr, this);
    chkTiXing = new QCheckBox(QStringLiteral("题    型"), this);
    cbbTiXing = sharedListBox(dmMain ? &dmMain->cbbItemTiXing : nullptr, this);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    // With no default button, an Enter that reaches the dialog itself presses neither button;
    // keyPressEvent turns it into a focus move.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    const QList<std::pair<QWidget*, QWidget*>> rows{{chkLevel, spinEdtLevel},
                                                    {chkDescription, txtEdtDescription},
                                                    {chkChuCuoYY, cbbChuCuoYY},
                                                    {chkTiXing, cbbTiXing}};
    // Each pair takes two grid rows, the controls at row r and a separator at r+1, so four pairs
    // fill rows 0 to 7 and the buttons land on row 8.
    int r = 0;
    for (const auto& [check, value] : rows) {
        grid->addWidget(check, r, 0);
        grid->addWidget(value, r, 1);
        grid->addWidget(line(this), ++r, 0, 1, 2);
        ++r;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, r, 0, 1, 2);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Only widgets that exist at this point get the filter, so this must come after every control
    // has been created.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    resize(420, sizeHint().height());
}

TfrmBatch_ChangeProperties::Choice TfrmBatch_ChangeProperties::choice() const {
    Choice c;
    c.level = chkLevel->isChecked();
    // The value is read even when the level is unticked; BuildAssignments ignores it then.
    c.levelValue = spinEdtLevel->value();
    c.description = chkDescription->isChecked();
    c.descriptionText = txtEdtDescription->text();
    c.chuCuoYY = chkChuCuoYY->isChecked();
    c.chuCuoYYText = cbbChuCuoYY->currentText();
    c.tiXing = chkTiXing->isChecked();
    c.tiXingText = cbbTiXing->currentText();
    return c;
}

SqlStatement TfrmBatch_ChangeProperties::BuildAssignments(const Choice& c) {
    QStringList sets;
    QVariantList params;
    if (c.level) {
        // Parameters are appended in the same order as their placeholders, so the two lists must
        // grow together.
        sets << QStringLiteral("ChuCuo=?");
        params << c.levelValue;
    }
    // The middle element refers to the strings inside c, which outlive this array because it is
    // used only within this call.
    const std::tuple<bool, const QString&, QString> texts[] = {
        {c.description, c.descriptionText, QStringLiteral("Description=?")},
        {c.chuCuoYY, c.chuCuoYYText, QStringLiteral("BeiZhu=?")},
        {c.tiXing, c.tiXingText, QStringLiteral("TiXing=?")}};
    for (const auto& [ticked, text, assignment] : texts)
        if (ticked && !text.isEmpty()) {
            sets << assignment;
            params << text;
        }
    // Level ticked at 3 plus reason "x" gives "ChuCuo=?,BeiZhu=?" with [3, "x"]; nothing usable
    // gives a default SqlStatement.
    if (sets.isEmpty())
        return {};
    return {sets.join(u','), params};
}

bool TfrmBatch_ChangeProperties::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true swallows the key, so a line edit, spin box or combo box never sees Enter.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && watched->isWidgetType()) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmBatch_ChangeProperties::keyPressEvent(QKeyEvent* event) {
    // Handles an Enter that arrives at the dialog itself rather than through a child's filter.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}
