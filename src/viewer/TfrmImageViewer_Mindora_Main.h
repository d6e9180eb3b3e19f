#pragma once

#include "core/TIniOptions.h"
#include "platform/desktop/ViewerMessage.h"
#include "viewer/ImageFolderBrowser.h"
#include "viewer/ViewerAction.h"

#include <QMainWindow>
#include <array>
#include <memory>

class AutoHideDockSite;
class ImageView;
class PdfPaper;
class QAction;
class QLabel;
class QListView;
class QTimer;
class QSlider;
class QToolButton;
class ThumbnailModel;

enum class TImageState { isNormal, isRotate };

// The image viewer's main window: the picture, the auto-hiding thumbnail strip of its folder and
// the centred toolbar. Its class name and caption are the viewer's identity on the socket.
class TfrmImageViewer_Mindora_Main : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmImageViewer_Mindora_Main(QWidget* parent = nullptr);
    ~TfrmImageViewer_Mindora_Main() override;

    // A message from the socket: a path to show (any dwData but the state query), or the state
    // query. A path without its terminating zero inside the message is ignored. The state query is
    // a test hook: answered only when the window was made with ViewerMessage::StateQueryVariable
    // set to "1", otherwise it gets an empty answer.
    ViewerMessage MyMessage(const ViewerMessage& message);
    void ShowImage(const QString& path);
    void FinishRotate();
    void LoadSelectedThumb();
    void actOpenExecute(ViewerAction action);
    void ResetTool();

    // What the state query answers, one item per line: current file, selected thumbnail's file,
    // number of thumbnails, picture area shown (1/0), window maximized (1/0), the PDF page shown
    // ("2/5", empty for a picture), the file in the picture area.
    QString StateText() const;

    const QString& rtxt() const { return m_rtxt; }
    TImageState imgState() const { return m_imgState; }
    const TIniOptions& options() const { return m_options; }
    const ImageFolderBrowser& thumbnails() const { return m_browser; }
    QAction* action(ViewerAction action) const;
    ImageView* imageView() const { return imgMain; }
    QListView* thumbnailView() const { return imgMMain; }
    ThumbnailModel* thumbnailModel() const { return m_thumbModel; }
    QSlider* zoomBar() const { return zoomBarMain; }
    // The PDF shown (nothing for a picture), its page from 0, the page thumbnails and number.
    const PdfPaper* pdf() const { return m_pdf.get(); }
    int pdfPage() const { return m_page; }
    QListView* pageView() const { return imgPages; }
    ThumbnailModel* pageModel() const { return m_pageModel; }
    QLabel* pageLabel() const { return lblPage; }
    // The file in the picture area (a thumbnail chosen shows its file without making it current).
    const QString& shownFile() const { return m_shownFile; }
    // The picture the paper tools and printing work on: the one shown, with the pupil's turns; a
    // PDF page rendered afresh at ToolDpi.
    QImage shownPicture() const;
    static constexpr double ScreenDpi = 96; // a PDF page at 100 % zoom: its printed size on a screen
    static constexpr double ToolDpi = 300;  // as a scanner gives an exam page
    AutoHideDockSite* dockSite() const { return siteMain; }
    QWidget* toolPanel() const { return pnlToolC; }
    QWidget* toolGroup() const { return pnlToolMain; }
    QToolButton* rotateCustomButton() const { return btnRotateCustom; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Initlayout();
    void createActions();
    struct Loaded;
    static Loaded readFile(const QString& file);
    void loadIntoView(const QString& file);
    void showLoaded(Loaded loaded, const QString& file);
    void showInView(const QImage& image);
    void showPage(int page);
    void forgetShownFile(); // after the picture was cleared
    void updatePaperControls();
    void renderSharpPart();
    void runPaperTool(ViewerAction action);
    void showZoomOnBar();
    void syncThumbnailSelection();
    void printImage();

    TIniOptions m_options; // in memory only: never read from nor written to a file
    QString m_rtxt;
    TImageState m_imgState = TImageState::isNormal;
    ImageFolderBrowser m_browser;
    bool m_selectingThumb = false;
    bool m_answerStateQuery = false;
    QString m_shownFile;
    std::unique_ptr<PdfPaper> m_pdf;
    int m_page = 0;
    int m_pageTurns = 0;       // quarter turns clockwise the pupil gave the shown page
    bool m_pageTurned = false; // turned freely: the page is no longer rendered afresh

    AutoHideDockSite* siteMain = nullptr;
    ImageView* imgMain = nullptr;
    QListView* imgMMain = nullptr;
    ThumbnailModel* m_thumbModel = nullptr;
    QWidget* pnlPages = nullptr;
    QListView* imgPages = nullptr;
    ThumbnailModel* m_pageModel = nullptr;
    QLabel* lblPage = nullptr;
    QToolButton* btnPriorPage = nullptr;
    QToolButton* btnNextPage = nullptr;
    QTimer* m_sharpTimer = nullptr;
    QWidget* pnlToolC = nullptr;
    QWidget* pnlToolMain = nullptr;
    QSlider* zoomBarMain = nullptr;
    QToolButton* btnRotateCustom = nullptr;
    std::array<QAction*, ViewerActionCount> m_actions{}; // index = tag
};
