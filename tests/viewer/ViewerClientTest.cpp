/*
 * Checks that ViewerClient gives up on sending when no viewer answers. The fixture points
 * XDG_RUNTIME_DIR at an empty temporary folder and gives the client a second empty folder as its
 * program folder. One test leaves that folder without a program and expects a quick failure. The
 * other puts in a script that exits at once, and expects the client to wait out its start timeout
 * first.
 */
#include "platform/desktop/ViewerClient.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class ViewerClientWithoutViewer : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept so that TearDown can put the caller's value back.
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", sockets.path().toLocal8Bit()); // no viewer can answer here
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_oldRuntime); }
    QTemporaryDir sockets;
    QTemporaryDir programs;

private:
    QByteArray m_oldRuntime;
};

TEST_F(ViewerClientWithoutViewer, MissingProgramFailsAtOnce) {
    ViewerClient client(programs.path());
    EXPECT_EQ(client.programPath(), programs.path() + QStringLiteral("/lumiscope"));
    EXPECT_FALSE(client.isViewerRunning());
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(client.SendToViewer(QStringLiteral("/tmp/a.png")));
    // With no program to start, the send fails without waiting for any start timeout.
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(client.errorString().isEmpty());
}

TEST_F(ViewerClientWithoutViewer, ViewerThatNeverListensIsGivenUpOnInBoundedTime) {
    // A "lumiscope" that starts and ends without opening its socket.
    QFile script(programs.filePath(QStringLiteral("lumiscope")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexit 0\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ViewerClient client(programs.path());
    client.setStartTimeout(1500);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(client.SendToViewer(QStringLiteral("/tmp/a.png")));
    // The lower bound shows the 1500 ms start timeout was waited out. The upper bound shows the
    // wait ended soon after it.
    EXPECT_GE(clock.elapsed(), 1400);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(client.errorString().isEmpty());
}
