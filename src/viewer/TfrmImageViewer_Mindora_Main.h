#pragma once

#include "core/TIniOptions.h"
#include "platform/desktop/ViewerMessage.h"
#include "viewer/ImageFolderBrowser.h"
#include "viewer/ViewerAction.h"

#include <QMainWindow>
#include <array>

class AutoHideDockSite;
class ImageView;
class QAction;
class QListView;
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
    // number of thumbnails, picture area shown (1/0), window maximized (1/0).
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
    void loadIntoView(const QString& file);
    void showInView(const QImage& image);
    void showZoomOnBar();
    void syncThumbnailSelection();
    void printImage();

    TIniOptions m_options; // in memory only: never read from nor written to a file
    QString m_rtxt;
    TImageState m_imgState = TImageState::isNormal;
    ImageFolderBrowser m_browser;
    bool m_selectingThumb = false;
    bool m_answerStateQuery = false;

    AutoHideDockSite* siteMain = nullptr;
    ImageView* imgMain = nullptr;
    QListView* imgMMain = nullptr;
    ThumbnailModel* m_thumbModel = nullptr;
    QWidget* pnlToolC = nullptr;
    QWidget* pnlToolMain = nullptr;
    QSlider* zoomBarMain = nullptr;
    QToolButton* btnRotateCustom = nullptr;
    std::array<QAction*, ViewerActionCount> m_actions{}; // index = tag
};
