#include "viewer/ViewerIpcServer.h"

#include <QFile>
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
