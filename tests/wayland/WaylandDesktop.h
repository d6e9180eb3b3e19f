#pragma once

#include "common/TestSupport.h"

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The session folder of tests/waylandsession.sh, which sway's own user can read.
QString WaylandSession();
// Everything the UI probe of the running programs reports, as text.
QString Probed(const QString& folder);
// The windows of a process in sway's tree, with the protocol each speaks ("xdg_shell" for a native
// Wayland client, "xwayland" for an X11 one).
QStringList WindowShells(qint64 pid);

// The programs copied to a private folder, and a known picture as the whole screen of the headless
// sway (checked with grim before any test starts).
class WaylandDesktop : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts quiredesk with the capture window driven to select `cut` and hand its picture to
    // handedFile().
    void startQuiredesk(const QStringList& arguments, const QRect& cut);
    QString handedFile() const;
    // Until the question picture is handed on (false when quiredesk ends first or time runs out).
    bool waitForHandedPicture(int ms);
    // `quiredesk --capture question` cutting `cut`: the picture it handed on (null, with the test
    // failed, when none came).
    QImage captureQuestion(const QRect& cut);

    TestProgramFolder folder;
    QTemporaryDir work, probe;
    QProcessEnvironment env;
    QImage known;
    QProcess quiredesk, lumiscope;
};
