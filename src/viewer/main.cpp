// lumiscope: the image viewer that quiredesk starts and sends pictures to. It reads no configuration
// file; the desktop's "Open with" gives it files to show.
#include "core/ChineseFaces.h"
#include "core/ProgramCommandLine.h"
#include "platform/desktop/ViewerClient.h"
#include "ui/ErrorDisplay.h"
#include "viewer/TfrmImageViewer_Mindora_Main.h"
#include "viewer/ViewerApplication.h"
#include "viewer/ViewerIpcServer.h"

#include <QFileInfo>
#include <QStyleFactory>
#include <QTimer>

int main(int argc, char** argv) {
    ProgramCommandLine commandLine(
        QStringLiteral("lumiscope"), QStringLiteral(QUIRE_VERSION),
        QStringLiteral("翠岚思笺看图工具: shows a picture with its folder's thumbnails."));
    commandLine.parser().addPositionalArgument(QStringLiteral("FILE"),
                                               QStringLiteral("The picture to show (of several, the first)."),
                                               QStringLiteral("[FILE…]"));
    if (const std::optional<int> end = commandLine.parse(ProgramCommandLine::argumentsOf(argc, argv)))
        return *end;
    const QStringList files = commandLine.parser().positionalArguments();
    const QString file = files.isEmpty() ? QString() : QFileInfo(files.first()).absoluteFilePath();

    ViewerApplication app(argc, argv);
    app.setApplicationVersion(QStringLiteral(QUIRE_VERSION));
    // A viewer already running shows the picture, as when quiredesk sends one.
    if (!file.isEmpty()) {
        ViewerClient running;
        if (running.isViewerRunning() && running.SendToViewer(file))
            return 0;
    }
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); // the skin, not the desktop's style
    app.loadChineseTranslations();
    ChineseFaces::install();
    TfrmImageViewer_Mindora_Main window;
    ViewerIpcServer server([&window](const ViewerMessage& message) { return window.MyMessage(message); });
    // Without the socket (another viewer holds it) this copy still works as a plain viewer.
    server.listen();
    window.showMaximized();
    // Shown once the window is up, as any other picture: one that cannot be read is reported in
    // the error box and the viewer goes on with its toolbar.
    if (!file.isEmpty())
        QTimer::singleShot(0, &window, Guarded([&window, file] { window.ShowImage(file); }));
    return app.exec();
}
