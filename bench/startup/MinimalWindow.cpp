// The peer of the start-up benchmark: a Qt Widgets program that shows one empty window.
#include <QApplication>
#include <QDateTime>
#include <QTimer>
#include <QWidget>
#include <cstdio>

class Window : public QWidget {
protected:
    void showEvent(QShowEvent*) override {
        QTimer::singleShot(0, [] {
            std::printf("shown %lld\n", QDateTime::currentMSecsSinceEpoch());
            std::fflush(stdout);
            qApp->quit();
        });
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window window;
    window.showMaximized();
    return app.exec();
}
