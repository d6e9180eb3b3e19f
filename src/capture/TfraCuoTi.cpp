/*
 * Edits one question in a frame whose stacked widget switches between an editor page and a preview
 * page. The editor page holds a row of properties, a row of buttons and six tabs: three pictures
 * followed by three texts. An ImageEditorOperations object works on the picture of the page
 * recorded in m_page and reports zoom and history back through callbacks. Changes are found by
 * comparing a byte key for each field against the snapshot that markClean takes, and a debouncing
 * timer refreshes the modified flag after edits. LoadTiMu shows a stored record and keeps a
 * pixel-free copy of it, and Save writes only the changed fields, asking the pupil when the
 * library changed the same ones differently.
 */
#include "capture/TfraCuoTi.h"

#include "capture/TfrmSysParams.h"
#include "core/AppError.h"
#include "core/TIniOptions.h"
#include "core/TTiMu.h"
#include "platform/imageview/ImageView.h"
#include "platform/imaging/ImageProcessing.h"
#include "ui/EditorLayout.h"
#include "ui/ErrorDisplay.h"
#include "ui/ListHelpers.h"
#include "ui/MessageBoxes.h"
#include "ui/ShellHelpers.h"
#include "ui/TdmMain.h"

#include <QAction>
#include <QComboBox>
#include <QDataStream>
#include <QDate>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHashFunctions>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStringListModel>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kImagePages = 3; // pages 0 to 2 are pictures, 3 to 5 texts

// Wraps the content in a margin-free page that becomes the tab and the content's parent. The
// returned wrapper is what the ts* fields hold; the content itself stays reachable through its own
// field.
QWidget* fillPage(QTabWidget* tabs, const QString& caption, QWidget* content) {
    auto* page = new QWidget(tabs);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(page);
    layout->addWidget(content);
    tabs->addTab(page, caption);
    return page;
}
} // namespace

TfraCuoTi::TfraCuoTi(QWidget* parent) : QWidget(parent), m_ops(this) {
    // The controls must exist before the provider, the views and the signal connections below can
    // refer to them.
    buildControls();
    // The provider reads m_page rather than the tab widget's index. pcCuoTiItemsChange updates
    // m_page only after PageChanging, so while the old page's tool is being dropped the operations
    // still see the old view.
    m_ops.setCurImgProvider([this] { return viewOfPage(m_page); });
    m_ops.setOnZoom([this](double zoom) {
        // OnZoom is tested on every call, so the callback can be assigned after construction or
        // left unset.
        if (OnZoom)
            OnZoom(zoom);
    });
    m_ops.setBleachParams([] {
        // Bleaching follows the configured window and offset where they are set.
        ImageEditorOperations::BleachParams p;
        const TIniOptions& o = IniOptions();
        // A configured value of zero or less keeps the default that BleachParams starts with.
        if (o.ConstPiaoBai_WinSize > 0)
            p.winSize = o.ConstPiaoBai_WinSize;
        if (o.ConstPiaoBai_Offset > 0)
            p.offset = o.ConstPiaoBai_Offset;
        return p;
    });
    // Deleting objects asks first, in the running program too.
    m_ops.setAskYesNo([](const QString& text) { return AskYesNo(text); });
    // Each view is attached to the operations, and its history changes keep the undo and redo
    // actions up to date.
    for (ImageView* v : {imgTiMu, imgDaAn, imgAnnex}) {
        m_ops.attachView(v);
        connect(&v->image(), &LayeredImage::historyChanged, this, &TfraCuoTi::updateUndoActions);
    }
    // Sets the actions' starting state before any history exists.
    updateUndoActions();

    // Comparing pictures costs a flatten each, so the caption follows a burst of edits once.
    m_modifiedCheck = new QTimer(this);
    m_modifiedCheck->setSingleShot(true);
    // Each edit restarts the single-shot timer, so the comparison runs once, 250 ms after the last
    // edit of a burst.
    m_modifiedCheck->setInterval(250);
    connect(m_modifiedCheck, &QTimer::timeout, this, &TfraCuoTi::refreshModified);
    auto check = [this] { m_modifiedCheck->start(); };
    for (ImageView* v : {imgTiMu, imgDaAn, imgAnnex})
        connect(&v->image(), &LayeredImage::changed, this, check);
    for (QTextEdit* t : {richEdtTiMu, richEdtDaAn, richEdtAnnex})
        connect(t, &QTextEdit::textChanged, this, check);
    for (QComboBox* box : {cbbTiXing, cbbYuanYin})
        connect(box, &QComboBox::currentTextChanged, this, check);
    connect(spinEdtLevel, &QSpinBox::valueChanged, this, check);
    connect(spinEdtFenShu, &QDoubleSpinBox::valueChanged, this, check);
    connect(txtEdtDescription, &QLineEdit::textChanged, this, check);
    // Taking the snapshot here makes an untouched frame read as unmodified. It must come after
    // m_modifiedCheck is created, because markClean stops that timer.
    markClean();
}

void TfraCuoTi::updateUndoActions() {
    const ImageView* view = CurImg();
    // On a text tab CurImg is null, so both actions are disabled there.
    actUndo->setEnabled(view && view->image().canUndo());
    actRedo->setEnabled(view && view->image().canRedo());
    Q_EMIT historyChanged();
}

TfraCuoTi::~TfraCuoTi() = default;

namespace {
// Two independent 64-bit digests of the visible pixels, line by line (padding left out): as telling
// as a cryptographic hash for this, at a fraction of its cost on a large page.
QByteArray pictureKey(const LayeredImage& img) {
    // An empty picture gives an empty key. Every non-empty picture's key carries its size and
    // format, so the two can never match.
    if (img.isEmpty())
        return {};
    const QImage flat = img.flattenedCopy();
    // The bytes each line actually uses, left of any alignment padding. For example, 1000 pixels
    // at 32 bits give 4000 bytes.
    const qsizetype used = qsizetype(flat.width()) * flat.depth() / 8;
    // Different starting seeds keep the two chains apart from the first line onward.
    size_t first = 1, second = 2;
    for (int y = 0; y < flat.height(); ++y) {
        first = qHashBits(flat.constScanLine(y), size_t(used), first);
        // The second chain's seed is also XORed with a constant on every line, so it does not
        // follow the first chain.
        second = qHashBits(flat.constScanLine(y), size_t(used), second ^ 0x9e3779b97f4a7c15ULL);
    }
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    // Size and format are part of the key, so the same bytes laid out as a differently shaped
    // picture still give a different key.
    out << flat.size() << int(flat.format()) << quint64(first) << quint64(second);
    return key;
}

// Serialises any value that QDataStream can write, so equal values give equal bytes.
template <class Value> QByteArray valueKey(const Value& value) {
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << value;
    return key;
}
} // namespace

QByteArray TfraCuoTi::fieldKey(TTiMu::Field field) const {
    using F = TTiMu::Field;
    // The three picture fields are served by their views; every other field falls through to the
    // switch.
    if (const ImageView* view = viewOfField(field))
        return pictureKey(view->image());
    switch (field) {
    case F::Description:
        return valueKey(Description());
    case F::Level:
        return valueKey(Level());
    case F::TiXing:
        return valueKey(TiXing());
    case F::YuanYin:
        return valueKey(YuanYin());
    case F::FenShu:
        return valueKey(FenShu());
    case F::Txt_TiMu:
        return valueKey(Txt_TiMu());
    case F::Txt_DaAn:
        return valueKey(Txt_DaAn());
    case F::Txt_Annex:
        return valueKey(Txt_Annex());
    case F::PaiBan:
        return valueKey(PaiBan());
    // A field not handled here gets an empty key on both sides, so it never reads as changed.
    default:
        return {};
    }
}

// The keys follow FieldList order, so key i belongs to FieldList[i]. changedFields and Save both
// rely on this pairing.
QList<QByteArray> TfraCuoTi::fieldKeys() const {
    QList<QByteArray> keys;
    for (TTiMu::Field f : TTiMu::FieldList)
        keys << fieldKey(f);
    return keys;
}

TTiMu::Fields TfraCuoTi::changedFields() const {
    TTiMu::Fields changed;
    const QList<QByteArray> keys = fieldKeys();
    // value(i) gives an empty key past the end of the snapshot instead of failing.
    for (qsizetype i = 0; i < keys.size(); ++i)
        if (keys[i] != m_cleanKeys.value(i))
            changed |= TTiMu::FieldList[i];
    return changed;
}

bool TfraCuoTi::isModified() const {
    // Flattens and hashes every non-empty picture, which is why edits wait for the timer rather
    // than calling this directly.
    return fieldKeys() != m_cleanKeys;
}

void TfraCuoTi::markClean() {
    // A pending check is stopped, since the snapshot taken next already equals the current state.
    m_modifiedCheck->stop();
    m_cleanKeys = fieldKeys();
    // modifiedChanged(false) is emitted only on a change from modified to unmodified.
    if (m_modified) {
        m_modified = false;
        Q_EMIT modifiedChanged(false);
    }
}

// These captions appear in messages, and Save also uses them to map refused pictures back to their
// fields.
QString TfraCuoTi::fieldCaption(TTiMu::Field field) {
    using F = TTiMu::Field;
    switch (field) {
    case F::Description:
        return QStringLiteral("描述");
    case F::Level:
        return QStringLiteral("层级");
    case F::TiXing:
        return QStringLiteral("题型");
    case F::YuanYin:
        return QStringLiteral("原因");
    case F::FenShu:
        return QStringLiteral("分数");
    case F::Txt_TiMu:
        return QStringLiteral("题目文字");
    case F::Txt_DaAn:
        return QStringLiteral("答案文字");
    case F::Txt_Annex:
        return QStringLiteral("补充文字");
    case F::PaiBan:
        return QStringLiteral("排版");
    case F::pic_TiMu:
        return QStringLiteral("题目图片");
    case F::pic_DaAn:
        return QStringLiteral("答案图片");
    case F::pic_Annex:
        return QStringLiteral("补充图片");
    }
    return {};
}

bool TfraCuoTi::modifiedForCaption() {
    // Only a page edited since the last check is compared again; the others keep their answer.
    if (m_modifiedCheck->isActive()) {
        m_modifiedCheck->stop();
        // Unlike refreshModified, this updates the flag without emitting modifiedChanged.
        m_modified = isModified();
    }
    return m_modified;
}

void TfraCuoTi::refreshModified() {
    const bool modified = isModified();
    // Emits only when the flag actually flips.
    if (modified != m_modified) {
        m_modified = modified;
        Q_EMIT modifiedChanged(modified);
    }
}

void TfraCuoTi::buildControls() {
    setObjectName(QStringLiteral("fraCuoTi"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pcCuoTi = new QStackedWidget(this);
    pcCuoTi->setObjectName(QStringLiteral("pcCuoTi"));
    outer->addWidget(pcCuoTi);

    // ---- the editor page
    tsCuoTi = new QWidget(pcCuoTi);
    tsCuoTi->setObjectName(QStringLiteral("tsCuoTi"));
    auto* editor = new QVBoxLayout(tsCuoTi);
    auto* properties = new QHBoxLayout;
    // The buddy lets the label's mnemonic move focus to its field. The label is returned so the
    // caller can hide it along with the field.
    auto addCaptioned = [&](const QString& caption, QWidget* field, int stretch) {
        auto* label = new QLabel(caption, tsCuoTi);
        label->setBuddy(field);
        properties->addWidget(label);
        properties->addWidget(field, stretch);
        return label;
    };
    spinEdtLevel = new QSpinBox(tsCuoTi);
    spinEdtLevel->setObjectName(QStringLiteral("spinEdtLevel"));
    // Runs from 1 to 1000; setLevel may lower the minimum to 0 for a stored level of 0.
    spinEdtLevel->setRange(1, 1000);
    spinEdtLevel->setValue(1);
    addCaptioned(QStringLiteral("层级"), spinEdtLevel, 0);
    // Passes null for the shared list when dmMain does not exist.
    cbbTiXing = SharedListCombo(tsCuoTi, dmMain ? &dmMain->cbbItemTiXing : nullptr);
    cbbTiXing->setObjectName(QStringLiteral("cbbTiXing"));
    addCaptioned(QStringLiteral("题型"), cbbTiXing, 1);
    cbbYuanYin = SharedListCombo(tsCuoTi, dmMain ? &dmMain->cbbItemYuanYin : nullptr);
    cbbYuanYin->setObjectName(QStringLiteral("cbbYuanYin"));
    addCaptioned(QStringLiteral("原因"), cbbYuanYin, 1);
    spinEdtFenShu = new QDoubleSpinBox(tsCuoTi);
    spinEdtFenShu->setObjectName(QStringLiteral("spinEdtFenShu"));
    // Scores run from 0.5 to 150 in half-point steps, shown with one decimal.
    spinEdtFenShu->setRange(0.5, 150);
    spinEdtFenShu->setSingleStep(0.5);
    spinEdtFenShu->setDecimals(1);
    spinEdtFenShu->setValue(0.5);
    // The score is kept with the question but not offered to the pupil.
    QLabel* scoreLabel = addCaptioned(QStringLiteral("分数"), spinEdtFenShu, 0);
    scoreLabel->hide();
    spinEdtFenShu->hide();
    txtEdtDescription = new QLineEdit(tsCuoTi);
    txtEdtDescription->setObjectName(QStringLiteral("txtEdtDescription"));
    addCaptioned(QStringLiteral("描述"), txtEdtDescription, 2);
    editor->addLayout(properties);

    // The shared lists are refreshed as a whole; the texts typed here must survive that.
    for (QComboBox* box : {cbbTiXing, cbbYuanYin}) {
        QAbstractItemModel* model = box->model();
        // The lambdas write into members of the frame. Their connections are tied to the box, a
        // child of the frame, so they end before the frame does.
        QString* kept = box == cbbTiXing ? &m_keptTiXing : &m_keptYuanYin;
        // The typed text is captured just before the model resets and put back into the edit line
        // right after the reset.
        connect(model, &QAbstractItemModel::modelAboutToBeReset, box,
                [box, kept] { *kept = box->currentText(); });
        connect(model, &QAbstractItemModel::modelReset, box, [box, kept] { box->setEditText(*kept); });
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto makeButton = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, tsCuoTi);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnEditParam = makeButton("btnEditParam", QStringLiteral("编辑题型和原因"));
    btnClear = makeButton("btnClear", QStringLiteral("清除"));
    btnPreview = makeButton("btnPreview", QStringLiteral("预览题目"));
    btnExporttoCurDoc = makeButton("btnExporttoCurDoc", QStringLiteral("输出到当前文档"));
    // The export button is built but kept hidden.
    btnExporttoCurDoc->hide();
    editor->addLayout(buttons);
    connect(btnEditParam, &QPushButton::clicked, this, Guarded(this, &TfraCuoTi::btnEditParamClick));
    connect(btnClear, &QPushButton::clicked, this, Guarded(this, &TfraCuoTi::btnClearClick));
    connect(btnPreview, &QPushButton::clicked, this, Guarded(this, &TfraCuoTi::btnPreviewClick));

    pcCuoTiItems = new QTabWidget(tsCuoTi);
    pcCuoTiItems->setObjectName(QStringLiteral("pcCuoTiItems"));
    auto makeView = [&](const char* name) {
        // Views and text edits are made without a parent; fillPage gives them one.
        auto* v = new ImageView;
        v->setObjectName(QString::fromLatin1(name));
        return v;
    };
    auto makeText = [&](const char* name) {
        auto* t = new QTextEdit;
        t->setObjectName(QString::fromLatin1(name));
        return t;
    };
    imgTiMu = makeView("imgTiMu");
    imgDaAn = makeView("imgDaAn");
    imgAnnex = makeView("imgAnnex");
    richEdtTiMu = makeText("richEdtTiMu");
    richEdtDaAn = makeText("richEdtDaAn");
    richEdtAnnex = makeText("richEdtAnnex");
    // The order in which tabs are added fixes indices 0–2 for the pictures and 3–5 for the texts,
    // which is what viewOfPage and textOfPage expect.
    tsImgTiMu = fillPage(pcCuoTiItems, QStringLiteral("题目图片"), imgTiMu);
    tsImgDaAn = fillPage(pcCuoTiItems, QStringLiteral("答案图片"), imgDaAn);
    tsImgAnnex = fillPage(pcCuoTiItems, QStringLiteral("补充图片"), imgAnnex);
    tsTxtTiMu = fillPage(pcCuoTiItems, QStringLiteral("题目文字"), richEdtTiMu);
    tsTxtDaAn = fillPage(pcCuoTiItems, QStringLiteral("答案文字"), richEdtDaAn);
    tsTxtAnnex = fillPage(pcCuoTiItems, QStringLiteral("补充文字"), richEdtAnnex);
    editor->addWidget(pcCuoTiItems, 1);
    connect(pcCuoTiItems, &QTabWidget::currentChanged, this, Guarded(this, &TfraCuoTi::pcCuoTiItemsChange));
    pcCuoTi->addWidget(tsCuoTi);

    // ---- the preview page
    tsPreview = new QWidget(pcCuoTi);
    tsPreview->setObjectName(QStringLiteral("tsPreview"));
    auto* preview = new QVBoxLayout(tsPreview);
    btnBack = new QPushButton(QStringLiteral("返回"), tsPreview);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    auto* backRow = new QHBoxLayout;
    backRow->addWidget(btnBack);
    backRow->addStretch(1);
    preview->addLayout(backRow);
    richEdtPreview = new QTextEdit(tsPreview);
    richEdtPreview->setObjectName(QStringLiteral("richEdtPreview"));
    richEdtPreview->setFrameShape(QFrame::NoFrame);
    // Style 0 of the preview: "Normal text", 新宋体 12 pt.
    richEdtPreview->document()->setDefaultFont(QFont(QStringLiteral("新宋体"), 12));
    preview->addWidget(richEdtPreview, 1);
    connect(btnBack, &QPushButton::clicked, this, Guarded(this, &TfraCuoTi::btnBackClick));
    pcCuoTi->addWidget(tsPreview);

    actUndo = new QAction(QStringLiteral("撤消"), this);
    actRedo = new QAction(QStringLiteral("重做"), this);
    connect(actUndo, &QAction::triggered, this, Guarded(this, &TfraCuoTi::Undo));
    connect(actRedo, &QAction::triggered, this, Guarded(this, &TfraCuoTi::Redo));
}

void TfraCuoTi::InitLayout() {
    pcCuoTi->setCurrentWidget(tsCuoTi);
    m_ops.setHobj(-1);
    {
        // Blocking signals keeps the return to the first tab from running pcCuoTiItemsChange;
        // m_page is set by hand just below.
        const QSignalBlocker block(pcCuoTiItems);
        pcCuoTiItems->setCurrentIndex(0);
    }
    m_page = 0;
    for (ImageView* v : {imgTiMu, imgDaAn, imgAnnex})
        v->image().blank();
    // Forgets any unreadable pictures kept from the previous question, so the next save cannot put
    // them back.
    m_unreadable = {};
    // The default description is today's date as yyyy-MM-dd followed by 采集.
    setDescription(QStringLiteral("%1采集").arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    cbbTiXing->setEditText(QString());
    cbbYuanYin->setEditText(QString());
    for (QTextEdit* t : {richEdtTiMu, richEdtDaAn, richEdtAnnex})
        InitRichEdit(t);
    // The stored copy is reset to an empty record, and the snapshot then makes the fresh page read
    // as unmodified.
    m_stored = TTiMu();
    markClean();
}

void TfraCuoTi::InitRichEdit(QTextEdit* edit) {
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("宋体"));
    // A 16-pixel 宋体 font, then the empty text with double spacing.
    font.setPixelSize(16);
    edit->document()->setDefaultFont(font);
    setPlainText(edit, QString());
}

// ---------------------------------------------------------------- properties

int TfraCuoTi::Level() const {
    return spinEdtLevel->value();
}
void TfraCuoTi::setLevel(int level) {
    // Older questions may keep level 0: shown and saved as 0 until the pupil picks a level.
    spinEdtLevel->setMinimum(std::clamp(level, 0, 1));
    spinEdtLevel->setValue(level);
}
QString TfraCuoTi::TiXing() const {
    return ListedText(cbbTiXing, m_givenTiXing);
}
void TfraCuoTi::setTiXing(const QString& text) {
    // The given text is kept for ListedText, next to what the combo's edit line shows.
    m_givenTiXing = text;
    cbbTiXing->setEditText(text);
}
QString TfraCuoTi::YuanYin() const {
    return ListedText(cbbYuanYin, m_givenYuanYin);
}
void TfraCuoTi::setYuanYin(const QString& text) {
    m_givenYuanYin = text;
    cbbYuanYin->setEditText(text);
}
QString TfraCuoTi::Description() const {
    return txtEdtDescription->text();
}
void TfraCuoTi::setDescription(const QString& text) {
    txtEdtDescription->setText(text);
}
double TfraCuoTi::FenShu() const {
    return spinEdtFenShu->value();
}
void TfraCuoTi::setFenShu(double score) {
    spinEdtFenShu->setValue(score);
}
QString TfraCuoTi::Txt_TiMu() const {
    return plainText(richEdtTiMu);
}
void TfraCuoTi::setTxt_TiMu(const QString& text) {
    setPlainText(richEdtTiMu, text);
}
QString TfraCuoTi::Txt_DaAn() const {
    return plainText(richEdtDaAn);
}
void TfraCuoTi::setTxt_DaAn(const QString& text) {
    setPlainText(richEdtDaAn, text);
}
QString TfraCuoTi::Txt_Annex() const {
    return plainText(richEdtAnnex);
}
void TfraCuoTi::setTxt_Annex(const QString& text) {
    setPlainText(richEdtAnnex, text);
}

// Stored texts keep the "\r\n" line breaks of the notebook's existing data.
QString TfraCuoTi::plainText(const QTextEdit* edit) {
    QString text = edit->toPlainText();
    // Line separators are turned into plain line feeds first, so both kinds of break end as
    // "\r\n". For example, "a\nb" becomes "a\r\nb".
    text.replace(QChar::LineSeparator, u'\n');
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

void TfraCuoTi::setPlainText(QTextEdit* edit, const QString& text) {
    edit->setPlainText(TTiMu::Paragraphs(text));
    // Double spacing on every paragraph; new paragraphs inherit it from the one they split.
    QTextBlockFormat spacing;
    // A proportional height of 200 gives double-spaced lines.
    spacing.setLineHeight(200, QTextBlockFormat::ProportionalHeight);
    QTextCursor all(edit->document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(spacing);
    // Leaves the caret at the end, ready for more typing.
    edit->moveCursor(QTextCursor::End);
}

ImageView* TfraCuoTi::viewOfPage(int index) const {
    // Indices 0–2 are the picture tabs; any other index gives null.
    switch (index) {
    case 0:
        return imgTiMu;
    case 1:
        return imgDaAn;
    case 2:
        return imgAnnex;
    default:
        return nullptr;
    }
}

QTextEdit* TfraCuoTi::textOfPage(int index) const {
    // Indices 3–5 are the text tabs; any other index gives null.
    switch (index) {
    case 3:
        return richEdtTiMu;
    case 4:
        return richEdtDaAn;
    case 5:
        return richEdtAnnex;
    default:
        return nullptr;
    }
}

ImageView* TfraCuoTi::CurImg() const {
    // Follows the tab widget's current index, unlike the operations' provider, which follows
    // m_page.
    return viewOfPage(pcCuoTiItems->currentIndex());
}

QList<ImageView*> TfraCuoTi::imageViews() const {
    return {imgTiMu, imgDaAn, imgAnnex};
}

// ---------------------------------------------------------------- loading and saving

namespace {
// The record with its pictures as bytes only: a kept copy must not hold decoded pixels too.
TTiMu withoutDecodedPictures(TTiMu record) {
    for (StoredPicture* p : {&record.pic_TiMu, &record.pic_DaAn, &record.pic_Annex})
        *p = StoredPicture(p->encoded());
    return record;
}
} // namespace

void TfraCuoTi::LoadTiMu(const QString& iid) {
    const TTiMu record = MainNotebook().question(iid).value();
    setTiMuID(record.TiMuID);
    // A question that is not stored stays new, so that saving asks where it goes.
    setMuLuID(record.rowid() != 0 && !record.MuLuID.isEmpty() ? record.MuLuID : QStringLiteral("-1"));
    // Shows every field and collects the captions of the pictures that could not be decoded.
    const QStringList unreadable = showFields(record, TTiMu::allFields());
    // Save compares this copy, as it was read, with the library's current row to find changes made
    // elsewhere.
    m_stored = withoutDecodedPictures(record);
    // Taken after showing, so the loaded content is the baseline.
    markClean();
    if (!unreadable.isEmpty())
        ShowWarning(QStringLiteral("%1无法读取（图片太大或已损坏），这里显示为空白。\n"
                                   "原来的图片仍在错题本中，保存本题时会保留它，不会被覆盖。")
                        .arg(unreadable.join(QStringLiteral("、"))));
}

bool TfraCuoTi::ShowStoredPicture(ImageView* view, const StoredPicture& stored) {
    // Slots 0–2 of m_unreadable follow the order of imageViews.
    StoredPicture& kept = m_unreadable[std::size_t(imageViews().indexOf(view))];
    // Cleared first, so a readable picture drops any copy kept for this view earlier.
    kept = {};
    // A picture with no bytes shows as blank and counts as read.
    if (stored.encoded().isEmpty()) {
        view->image().blank();
        return true;
    }
    const QImage& picture = stored.image();
    if (picture.isNull()) {
        // Saving must never put an empty picture in place of one that only could not be read here.
        kept = stored;
        view->image().blank();
        return false;
    }
    view->image().setImage(picture);
    return true;
}

bool TfraCuoTi::Exist() const {
    // "-1" marks a page never placed in a directory; otherwise the notebook is asked whether the
    // question exists.
    return m_muLuID != QStringLiteral("-1") && MainNotebook().hasQuestion(m_tiMuID).value();
}

TTiMu::Field TfraCuoTi::fieldOfView(const ImageView* view) const {
    // Any view other than the answer and annex views, null included, maps to pic_TiMu.
    return view == imgDaAn    ? TTiMu::Field::pic_DaAn
           : view == imgAnnex ? TTiMu::Field::pic_Annex
                              : TTiMu::Field::pic_TiMu;
}

ImageView* TfraCuoTi::viewOfField(TTiMu::Field field) const {
    switch (field) {
    case TTiMu::Field::pic_TiMu:
        return imgTiMu;
    case TTiMu::Field::pic_DaAn:
        return imgDaAn;
    case TTiMu::Field::pic_Annex:
        return imgAnnex;
    default:
        return nullptr;
    }
}

QStringList TfraCuoTi::showFields(const TTiMu& record, TTiMu::Fields fields) {
    using F = TTiMu::Field;
    // Only the fields in the mask are shown. The pictures come last, and the captions of those
    // that could not be read are returned.
    if (fields & F::Level)
        setLevel(record.Level);
    if (fields & F::YuanYin)
        setYuanYin(record.YuanYin);
    if (fields & F::TiXing)
        setTiXing(record.TiXing);
    if (fields & F::Description)
        setDescription(record.Description);
    if (fields & F::PaiBan)
        setPaiBan(record.PaiBan);
    if (fields & F::FenShu)
        setFenShu(record.FenShu);
    if (fields & F::Txt_TiMu)
        setTxt_TiMu(record.Txt_TiMu);
    if (fields & F::Txt_DaAn)
        setTxt_DaAn(record.Txt_DaAn);
    if (fields & F::Txt_Annex)
        setTxt_Annex(record.Txt_Annex);
    const std::pair<F, const StoredPicture*> pictures[] = {
        {F::pic_TiMu, &record.pic_TiMu}, {F::pic_DaAn, &record.pic_DaAn}, {F::pic_Annex, &record.pic_Annex}};
    QStringList unreadable;
    for (const auto& [field, picture] : pictures)
        if ((fields & field) && !ShowStoredPicture(viewOfField(field), *picture))
            unreadable << fieldCaption(field);
    return unreadable;
}

QImage TfraCuoTi::PlainBitmap(const QImage& flattened) {
    return ImageProcessing::OnWhite(flattened);
}

StoredPicture TfraCuoTi::StoreImageField(ImageView* view) {
    LayeredImage& img = view->image();
    const StoredPicture& unreadable = m_unreadable[std::size_t(imageViews().indexOf(view))];
    // While an unreadable original is kept, its bytes are returned whatever the view shows. If the
    // pupil has put a new picture there, its caption goes into m_refusedPictures so that Save can
    // warn about it.
    if (!unreadable.encoded().isEmpty()) {
        if (!img.isEmpty())
            m_refusedPictures << fieldCaption(fieldOfView(view));
        return unreadable;
    }
    // An empty view gives an empty stored picture.
    if (img.isEmpty())
        return {};
    // The bitmap is put on white and encoded as PNG.
    return StoredPicture(BitmapToStream(PlainBitmap(img.bitmap()), ImageFormat::Png));
}

TTiMu TfraCuoTi::pageRecord(TTiMu::Fields pictures) {
    TTiMu record;
    record.TiMuID = TiMuID();
    record.Description = Description();
    record.Level = Level();
    record.TiXing = TiXing();
    record.YuanYin = YuanYin();
    record.FenShu = FenShu();
    record.Txt_TiMu = Txt_TiMu();
    record.Txt_DaAn = Txt_DaAn();
    record.Txt_Annex = Txt_Annex();
    record.PaiBan = PaiBan();
    using F = TTiMu::Field;
    // Text and property fields are always filled. A picture is encoded only when its field is in
    // the mask; the others stay default and are not written.
    if (pictures & F::pic_TiMu)
        record.pic_TiMu = StoreImageField(imgTiMu);
    if (pictures & F::pic_DaAn)
        record.pic_DaAn = StoreImageField(imgDaAn);
    if (pictures & F::pic_Annex)
        record.pic_Annex = StoreImageField(imgAnnex);
    return record;
}

bool TfraCuoTi::Save(const QString& iMuLuID) {
    // Finishes the text box being typed so that its text is part of the picture before merging.
    m_ops.FinishTyping();
    if (m_ops.State() == otEraser) {
        // The eraser brush is a layer of its own; it must never reach the stored picture.
        m_ops.setState(otNone);
        m_ops.ClearEraser();
    }
    // Each non-empty picture is merged before it is encoded.
    for (ImageView* v : {imgTiMu, imgDaAn, imgAnnex})
        if (!v->image().isEmpty())
            ImgMergeAll(v);
    Notebook& notebook = MainNotebook();
    // The library's current row, compared below with the copy the page read.
    const TTiMu stored = notebook.question(TiMuID()).value();
    // A page whose row has gone from the library goes in whole, like a new one.
    const bool isNew = stored.rowid() == 0;
    if (isNew && (iMuLuID.isEmpty() || iMuLuID == QStringLiteral("-1")))
        throw AppError(QStringLiteral("保存没有成功！\n请指定要保存的目录！"));
    // A new page writes every field; an existing one writes only the fields whose keys differ from
    // the snapshot.
    TTiMu::Fields write = isNew ? TTiMu::allFields() : changedFields();
    // Cleared here because pageRecord refills it through StoreImageField.
    m_refusedPictures.clear();
    TTiMu record = pageRecord(write);
    record.MuLuID = iMuLuID;
    TTiMu::Fields fromLibrary;
    if (!isNew) {
        // Fields changed in the library since the page read them (a batch edit, another page…).
        const TTiMu::Fields libraryChanged = m_stored.differences(stored);
        // Only fields changed here, changed in the library and holding different values end up in
        // both. For example, if both sides set 描述 to different texts, the pupil is asked. If the
        // same edit was made on both sides, nothing is asked.
        const TTiMu::Fields both = write & libraryChanged & record.differences(stored);
        if (both) {
            QStringList names;
            for (TTiMu::Field f : TTiMu::FieldList)
                if (both & f)
                    names << fieldCaption(f);
            switch (askPageOrLibrary(
                QStringLiteral("题目在题库中也被修改过（%1），与本页的修改不同。\n要保留哪一份？")
                    .arg(names.join(QStringLiteral("、"))))) {
            case VersionChoice::Page:
                break;
            case VersionChoice::Library:
                // Dropping these fields from write puts them in fromLibrary below, so the
                // library's values are shown on the page.
                write &= ~both;
                break;
            case VersionChoice::Cancel:
                return false;
            }
        }
        // Library changes that this save leaves in place are shown on the page after the save.
        fromLibrary = libraryChanged & ~write;
    }
    notebook.save(record, write).value();
    if (isNew) {
        // For a new question, the record as written becomes the stored copy and its directory
        // becomes the page's.
        m_stored = record;
        setMuLuID(iMuLuID);
    } else {
        m_stored = withoutDecodedPictures(stored);
        // The library's row with the written fields taken from the record now matches what the
        // library holds.
        m_stored.take(record, write);
        if (!stored.MuLuID.isEmpty())
            setMuLuID(stored.MuLuID); // the library may have moved it
        // Shown before markClean, so the library values taken in become part of the baseline.
        showFields(stored, fromLibrary);
    }
    markClean();
    if (!m_refusedPictures.isEmpty()) {
        // What the page shows there was not saved: it stays marked as changed.
        for (std::size_t f = 0; f < std::size(TTiMu::FieldList); ++f)
            if (m_refusedPictures.contains(fieldCaption(TTiMu::FieldList[f])))
                m_cleanKeys[qsizetype(f)].clear();
        // markClean has just cleared the flag, so this sets it again and emits
        // modifiedChanged(true).
        refreshModified();
        ShowWarning(QStringLiteral("%1没有保存：原来的图片无法读取，为了不丢失它，错题本中保留了原来的图片。")
                        .arg(m_refusedPictures.join(QStringLiteral("、"))));
    }
    return true;
}

// ---------------------------------------------------------------- preview

QSize TfraCuoTi::PreviewPictureSize(const QSize& picture, int editorWidth) {
    // The width budget is the editor's width minus 120 pixels, and never less than 1.
    const int available = std::max(1, editorWidth - 120);
    if (picture.width() <= available)
        return picture;
    // For example, a 1600×1200 picture in a 920-pixel editor has 800 pixels available and becomes
    // 800×600. The product is taken in 64 bits so a tall picture cannot overflow it.
    return QSize(available, int(qint64(picture.height()) * available / picture.width()));
}

void TfraCuoTi::AppendPreviewPicture(ImageView* view, const QString& caption) {
    const LayeredImage& img = view->image();
    if (img.isEmpty())
        return;
    // The layers as they are; objects not yet drawn in stay out, and the page is not touched.
    const QImage picture = img.composeLayers(false);
    if (picture.isNull())
        return;
    const QSize size = PreviewPictureSize(picture.size(), richEdtPreview->width());
    const QImage shown = size == picture.size()
                             ? picture
                             : picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EditorLayout::WriteHeading(richEdtPreview, caption + u'\n');
    // The resource name comes from the view's objectName, so each of the three pictures gets its
    // own resource.
    const QUrl url(QStringLiteral("quire:preview/%1").arg(view->objectName()));
    richEdtPreview->document()->addResource(QTextDocument::ImageResource, url, shown);
    QTextImageFormat format;
    format.setName(url.toString());
    // The image is placed at the size it was scaled to.
    format.setWidth(shown.width());
    format.setHeight(shown.height());
    format.setVerticalAlignment(QTextCharFormat::AlignBaseline);
    // Double spacing would put a picture's own height again below it: its line is single spaced.
    QTextCursor cursor = richEdtPreview->textCursor();
    QTextBlockFormat single = cursor.blockFormat();
    // The current spacing is kept so that the block after the picture gets it back.
    const QTextBlockFormat spaced = single;
    single.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
    cursor.setBlockFormat(single);
    cursor.insertImage(format);
    // The new block after the picture returns to the earlier spacing for the text that follows.
    cursor.insertBlock(spaced);
    richEdtPreview->setTextCursor(cursor);
}

void TfraCuoTi::Preview() {
    EditorLayout::StartLayout(richEdtPreview);
    auto block = [this](const QString& headingText, const QString& valueText) {
        // An empty value leaves out its heading too.
        if (valueText.isEmpty())
            return;
        EditorLayout::WriteHeading(richEdtPreview, headingText);
        // The trailing break ends the value with a paragraph of its own before the next heading.
        EditorLayout::WriteValue(richEdtPreview, TTiMu::Paragraphs(valueText + QStringLiteral("\r\n")));
    };
    block(QStringLiteral("题型："), TiXing());
    block(QStringLiteral("错误原因："), YuanYin());
    block(QStringLiteral("关键字："), Description());
    block(QStringLiteral("题目文字："), Txt_TiMu());
    // Each picture follows its own text: question, then answer, then annex.
    AppendPreviewPicture(imgTiMu, QStringLiteral("题目图片"));
    block(QStringLiteral("答案文字："), Txt_DaAn());
    AppendPreviewPicture(imgDaAn, QStringLiteral("答案图片"));
    block(QStringLiteral("补充文字："), Txt_Annex());
    AppendPreviewPicture(imgAnnex, QStringLiteral("补充图片"));
    // Scrolls back to the top once everything has been written.
    richEdtPreview->moveCursor(QTextCursor::Start);
    richEdtPreview->ensureCursorVisible();
}

// ---------------------------------------------------------------- pages and buttons

void TfraCuoTi::pcCuoTiItemsChange(int index) {
    // Before: the tool of the page being left is dropped (the eraser brush with it), and a text box
    // being typed there keeps its text.
    m_ops.FinishTyping();
    m_ops.PageChanging();
    // m_page changes only after PageChanging, so the provider hands out the old page's view while
    // its tool is being dropped.
    m_page = index;
    // After.
    m_ops.setHobj(-1);
    if (QTextEdit* text = textOfPage(index)) {
        // Focus is given only where the text box can take it.
        if (text->isEnabled() && text->focusPolicy() != Qt::NoFocus)
            text->setFocus();
    } else if (ImageView* view = viewOfPage(index)) {
        // A picture tab reports its own zoom to whoever listens.
        if (OnZoom)
            OnZoom(view->zoom());
    }
    // The undo and redo actions now follow the new tab.
    updateUndoActions();
}

void TfraCuoTi::btnClearClick() {
    // The page's picture or text goes at one click: only after the pupil said so.
    ImageView* view = CurImg();
    // On a picture tab text stays null, so only one of the two branches below runs.
    QTextEdit* text = view ? nullptr : textOfPage(pcCuoTiItems->currentIndex());
    // An empty page is cleared without asking.
    const bool somethingThere = view ? !view->image().isEmpty() : text && !text->document()->isEmpty();
    if (somethingThere && !AskYesNo(QStringLiteral("确定要清除当前页的内容吗？")))
        return;
    if (view) {
        // Merged first, so the undo step holds the whole picture.
        ImgMergeAll(view);
        if (!view->image().isEmpty())
            view->image().saveUndo(); // a mistaken click can be undone
        // Blanked even when the picture was already empty.
        view->image().blank();
    } else if (text) {
        setPlainText(text, QString());
    }
}

void TfraCuoTi::btnEditParamClick() {
    // The dialog refreshes the shared lists itself when confirmed.
    TfrmSysParams dialog(this);
    // Runs modally; the frame does nothing with the result.
    dialog.exec();
}

void TfraCuoTi::btnPreviewClick() {
    pcCuoTi->setCurrentWidget(tsPreview);
    Preview();
}

void TfraCuoTi::btnBackClick() {
    pcCuoTi->setCurrentWidget(tsCuoTi);
    // The preview is cleared on leaving it and rebuilt by the next click on 预览题目.
    richEdtPreview->clear();
}
