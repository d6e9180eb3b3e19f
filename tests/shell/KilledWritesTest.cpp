// Merges and saves killed at random moments never damage the notebook: it passes SQLite's integrity
// check, every question is whole, and a backup taken right after holds a sound database.
#include "BackupFixtures.h"
#include "core/Consts.h"
#include "core/DataBackup.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {
// Rows whose picture does not match the hash written with it, or whose text is cut short.
int brokenQuestions(const QString& database) {
    Connection con(QStringLiteral("check"));
    con.connect(database, Consts::databaseKey());
    Statement rows(
        con,
        QStringLiteral("select Description, Pic_TiMu, NeiRong_TiMu from TiMu where Pic_TiMu is not null"));
    int broken = 0;
    while (rows.step()) {
        const QByteArray picture = rows.value(1).toByteArray();
        const QString hash =
            QString::fromLatin1(QCryptographicHash::hash(picture, QCryptographicHash::Sha1).toHex());
        if (rows.value(0).toString() != hash || rows.value(2).toString().size() != picture.size() / 100)
            ++broken;
    }
    return broken;
}

// Starts the program, kills it (SIGKILL) after a random moment, then checks the notebook and a backup.
void killAndCheck(TestNotebook& nb, const QString& program, const QStringList& args, int rounds,
                  int maxDelayMs, QRandomGenerator& random) {
    nb.con().disconnect();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (int round = 0; round < rounds; ++round) {
        QProcess p;
        p.setProcessEnvironment(environment);
        p.start(program, args);
        ASSERT_TRUE(p.waitForStarted());
        const int delay = int(random.bounded(50, maxDelayMs));
        p.waitForFinished(delay);
        p.kill();
        p.waitForFinished();
        SCOPED_TRACE(QStringLiteral("round %1 after %2 ms").arg(round).arg(delay).toStdString());
        ASSERT_EQ(IntegrityCheck(nb.database()), "ok");
        ASSERT_EQ(brokenQuestions(nb.database()), 0);
        const QString archive = nb.file("after-kill.zip");
        ASSERT_TRUE(DataBackup::BackupToZip(nb.path(), archive));
        QTemporaryDir dir;
        ASSERT_EQ(IntegrityCheck(ArchivedDatabase(archive, dir.filePath("restored.db"))), "ok");
    }
}
} // namespace

TEST(KilledWrites, MergesKilledAtRandomMomentsLeaveASoundNotebook) {
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(seed);
    QRandomGenerator random(seed);
    TestNotebook other;
    {
        // Questions whose description is the hash of their picture, as the saver writes them.
        QProcess saver;
        saver.start(QStringLiteral(QUESTION_SAVER), {other.path(), "M", QString::fromLatin1(kStarterMuLuID)});
        ASSERT_TRUE(saver.waitForStarted());
        QThread::msleep(1500);
        saver.kill();
        saver.waitForFinished();
    }
    ASSERT_GT(other.scalarText("select count(*) from TiMu").toInt(), 10);
    const QString archive = other.file("incoming.zip");
    ASSERT_TRUE(DataBackup::BackupToZip(other.path(), archive));
    TestNotebook home;
    killAndCheck(home, OutputDir() + "/quirectl", {"merge", home.path(), archive}, 20, 1000, random);
}

TEST(KilledWrites, SavesKilledAtRandomMomentsLeaveASoundNotebook) {
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(seed);
    QRandomGenerator random(seed);
    TestNotebook nb;
    killAndCheck(nb, QStringLiteral(QUESTION_SAVER), {nb.path(), "S", QString::fromLatin1(kStarterMuLuID)},
                 20, 500, random);
}
