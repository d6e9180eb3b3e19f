#pragma once

#include "capture/InputTool.h"
#include "capture/TfraModuleBase.h"

#include <QColor>
#include <QImage>
#include <array>
#include <functional>
#include <memory>

class ImageSlider;
class ImageView;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class TfraCuoTi;
class ViewerSender;

// The input module: one question editor (TfraCuoTi) per tab, fed by screen captures, with the
// tool panel whose buttons act on the current editor, and saving into the library.
class TfraModuleInput : public TfraModuleBase {
    Q_OBJECT
public:
    explicit TfraModuleInput(QWidget* parent = nullptr);
    ~TfraModuleInput() override;

    void InitModuleLayout();

    // ---- questions
    // A new tab with a new question editor (fresh ID, directory "-1"), made the active page.
    TfraCuoTi* CreateCuoTi();
    // A new tab holding a stored question (the main window's "edit" requests): CreateCuoTi, then
    // LoadTiMu. Callers check FindTiMu first, so a question never gets two pages.
    TfraCuoTi* CreateCuoTi(const QString& iid);
    TfraCuoTi* GetItem(int index) const; // none when index is out of range
    TfraCuoTi* CurItem() const;          // none without an active page
    int pageCount() const;
    bool hasCurrentPage() const { return CurItem() != nullptr; }
    // Brings the page of that question to the front; false when no page holds it.
    bool FindTiMu(const QString& iid);
    // Tags 0/1 question picture, 2/3 answer, 4/5 annex; even tags replace, odd tags join below.
    // Tag 0 opens a new question first. Captures below 10 x 10 are dropped.
    void CaptureBMP(const QImage& ibmp, int tag);
    void ResortItem();
    // True when every page was saved; false when the pupil gave no directory for a new question or
    // cancelled at a question that the library changed too.
    bool SaveAll();
    // Asks about pages with unsaved changes before they all go (the program closing): true when
    // they may go (saved, or the pupil chose not to save), false to keep them.
    bool confirmCloseAll();
    void SaveAsItem();
    void ClearAll();
    void ResizeImage(int index, int myzoom);
    void ResizeAllImage();
    void updateZoom(double zoom);
    void InitContrastBrightness();
    void UpdateContrastBrightness();
    void PasteFromClipboard();
    void ChangeToolPosition(bool left);
    // Runs the tool on the current question.
    void RunTool(InputTool tool);
    // A picture file or a page of a PDF file as a new question page, as a capture of a question
    // (tag 0) would make it; a PDF asks which page. The pages' limit of captures applies. False,
    // with the pupil told why, when nothing was made.
    bool ImportFile(const QString& path);
    // Why no new page is taken once there are CapturePagesMost of them ("\r" between its lines, as
    // the alerts show it).
    static QString TooManyPagesText();

    // ---- what the main window uses
    // Whether the current page's tool is the text tool (digit keys then type into the text).
    bool currentToolIsText() const;
    // Whether Esc on the focused widget cancels something in the current picture first.
    bool pictureTakesEsc(const QWidget* focus) const;
    // The first showing: the tool-bar fields from the configuration.
    void applyToolSettings(int eraserWidth, int lineWidth, int fontSize, bool penColor);
    // The two pen colours the configuration can hold (false: black, true: red).
    static QColor PenColorOf(bool configured) { return configured ? QColor(Qt::red) : QColor(Qt::black); }
    // The viewer that "打开图片" hands files to; the module makes its own when none is set.
    void setViewerSender(ViewerSender* sender) { m_viewer = sender; }
    // The file chooser of "打开图片"; replaceable so tests can answer it.
    std::function<QString()> ChooseImageFile;
    // The file chooser of "从文件导入"; replaceable so tests can answer it.
    std::function<QString()> ChooseImportFile;

    std::function<void()> OnOCR;
    std::function<void()> OnSetParam;
    std::function<void()> OnExitSetParam;

    // ---- controls
    QTabWidget* pcInput;
    ImageSlider* imgSliderInput;
    QTabWidget* pcTool;
    QWidget* tsToolNormal;
    QWidget* tsToolManual;
    QSplitter* splitterInput;
    QSlider* zoomBarTool;
    QSpinBox* spinEdtZoom;
    QToolButton* btnToolChangeSize;
    QToolButton* btnTool_ChangeAllSize;
    QToolButton* btnOpenImage;
    QLabel* lblPaperHint; // under the paper tools: 去除笔迹 before 漂白
    QSpinBox* barItemXiangPiWidth;
    QSpinBox* barItemLineWidth;
    QComboBox* barItemPenColor;
    QSpinBox* barItemFontSize;
    QSlider* barItemTrackBarBright;
    QSlider* barItemtrackBarContrast;
    QAction* barItemCaptureMinimize;
    QAction* barItemHand;
    QMenu* menuCapture;
    // The eight groups of the tool panel, top to bottom, each titled (windowTitle) and holding the
    // actions of its buttons.
    QList<QWidget*> toolBars;

    // ---- actions
    QAction* actCaptureTiMu;
    QAction* actCaptureCTiMu;
    QAction* actCaptureDaAn;
    QAction* actCaptureCDaAn;
    QAction* actCaptureAnnex;
    QAction* actCaptureCAnnex;
    QAction* actSaveAll;
    QAction* actSaveAsItem;
    QAction* actClearAll;
    QAction* actOpenFile;
    QAction* actImportFile;
    QAction* actOCR;
    QAction* actNew;
    QAction* actOpenDir;
    QAction* toolAction(InputTool tool) const { return m_toolActions.at(std::size_t(tool)); }
    QAction* actionNamed(const QString& name) const;

    // ---- handlers (public so that the host and tests can drive them)
    void actOpenFileExecute();
    void actImportFileExecute();
    void actOCRExecute();
    void actClearAllExecute();
    void pcInputCanClose(int index);
    // Saves one page, asking where a new question goes; false when it was not saved.
    bool saveItem(TfraCuoTi* item);
    void pcInputChange();
    // 撤消 and 重做 enabled as the history of the current picture allows.
    void updateUndoActions();

private:
    // The directory new questions go to, asked of the pupil; empty (with a warning) when none.
    QString askNewQuestionsDirectory();
    void buildActions();
    void buildToolPanel();
    void buildModuleBar();
    QWidget* addToolBar(const QString& caption, const QList<InputTool>& tools);
    QWidget* addToolGroup(const QString& caption);
    // Each tool armed in the current editor shows pressed; the others not.
    void syncToolChecks();
    // The tool icons drawn in the panel's text colour, so they suit the skin.
    void paintToolIcons();
    void changeEvent(QEvent* event) override;
    void BleachAllItems();
    void StraightenPage(TfraCuoTi* item);
    void RemoveInk(TfraCuoTi* item);
    // The picture of a file to import, read or rendered; null (the pupil told why) when none.
    QImage importedPicture(const QString& path);
    void showWhole(QSize picture);
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    ImageView* targetView(TfraCuoTi* item, int tag) const;
    ImageView* activeImageView() const; // the current question's image page, if one is active
    void setViewZoom(int zoom);
    void fieldChanged(QSpinBox* field);
    void penColorChanged();
    void handChanged(bool left);
    void watchFocus(QSpinBox* field);
    bool eventFilter(QObject* watched, QEvent* event) override;
    ViewerSender& viewer();

    std::array<QAction*, InputToolCount> m_toolActions{}; // index = tag
    std::unique_ptr<ViewerSender> m_ownViewer;
    ViewerSender* m_viewer = nullptr;
    QWidget* m_center = nullptr;
    bool m_syncingZoom = false;
    QColor m_iconColor;
    bool m_pageHandlers = true; // close confirmation and page-change handling attached
};
