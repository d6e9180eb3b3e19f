// lumiscope: the image viewer that quiredesk starts and sends pictures to. It reads no command line
// and no configuration file.
#include "viewer/TfrmImageViewer_Mindora_Main.h"
#include "viewer/ViewerApplication.h"
#include "viewer/ViewerIpcServer.h"

#include <QStyleFactory>

int main(int argc, char** argv) {
    ViewerApplication app(argc, argv);
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); // the skin, not the desktop's style
    app.loadChineseTranslations();
    TfrmImageViewer_Mindora_Main window;
    ViewerIpcServer server([&window](const ViewerMessage& message) { return window.MyMessage(message); });
    // Without the socket (another viewer holds it) this copy still works as a plain viewer.
    server.listen();
    window.showMaximized();
    return app.exec();
}
