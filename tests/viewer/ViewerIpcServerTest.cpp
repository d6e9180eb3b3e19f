#include "viewer/ViewerIpcServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class ViewerIpcServerNames : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", sockets.path().toLocal8Bit()); // sockets of this test only
    }
    void TearDown() override { qputenv("TMPDIR", m_oldTmp); }

    static ViewerMessage answer(const ViewerMessage&) { return {}; }
    QTemporaryDir sockets;

private:
    QByteArray m_oldTmp;
};

TEST_F(ViewerIpcServerNames, LeftoverSocketFileIsReplaced) {
    const QString name = QStringLiteral("lumiscope-test");
    QFile leftover(sockets.filePath(name)); // as a crashed viewer leaves it
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    ViewerIpcServer server(&answer);
    EXPECT_TRUE(server.listen(name));
}

TEST_F(ViewerIpcServerNames, SecondViewerLeavesTheNameToTheFirst) {
    const QString name = QStringLiteral("lumiscope-test");
    ViewerIpcServer first(&answer);
    ASSERT_TRUE(first.listen(name));
    ViewerIpcServer second(&answer);
    EXPECT_FALSE(second.listen(name));
}

// A sender that keeps asking and never reads its answers is dropped: the answers would otherwise
// pile up in the viewer without end.
TEST_F(ViewerIpcServerNames, ASenderThatNeverReadsItsAnswersIsDropped) {
    const QString name = QStringLiteral("lumiscope-test");
    int answered = 0;
    ViewerIpcServer server([&answered](const ViewerMessage&) {
        ++answered;
        return ViewerMessage(0, QByteArray(1024, 'x'));
    });
    ASSERT_TRUE(server.listen(name));
    QLocalSocket sender;
    sender.setReadBufferSize(1); // reads (almost) nothing
    sender.connectToServer(name);
    ASSERT_TRUE(sender.waitForConnected(2000));
    const QByteArray query = ViewerMessage::StateQuery().frame();
    for (int i = 0; i < 20000; ++i)
        sender.write(query);
    QElapsedTimer clock;
    clock.start();
    while (sender.state() != QLocalSocket::UnconnectedState && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(sender.state(), QLocalSocket::UnconnectedState) << answered << " answers";
    // Dropped after about the bound plus what the kernel holds, not after all 20,000 (20 MB).
    EXPECT_LT(answered, 4000);
}
