// quirectl review DIR --due: the questions a review session would show; quirectl review-sim LOG.csv:
// the review scheduler over a log, without a notebook.
#include "cli/CliCommand.h"
#include "core/Connection.h"
#include "core/Consts.h"
#include "core/ReviewLogReplay.h"
#include "core/ReviewStore.h"
#include "core/TIniOptions.h"

#include <QDir>
#include <QFile>

namespace {
// Printed for any argument shape review does not accept.
const char* const kReviewUsage = "usage: quirectl review DIR --due [--date YYYY-MM-DD]\n";

int review(const QStringList& args, QTextStream& out, QTextStream& err) {
    // Accepts DIR --due, or DIR --due --date followed by a day; any other count or order is a
    // usage error with code 2.
    if ((args.size() != 2 && args.size() != 4) || args[1] != QLatin1String("--due") ||
        (args.size() == 4 && args[2] != QLatin1String("--date"))) {
        err << kReviewUsage;
        return 2;
    }
    // Without --date the session is the one due right now.
    QDateTime now = QDateTime::currentDateTime();
    if (args.size() == 4) {
        const QDate day = QDate::fromString(args[3], QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid()) {
            err << "quirectl review: not a date: " << args[3] << '\n';
            return 2;
        }
        // A given day is taken at 12:00 local time, so the session is computed as of the middle of
        // that day.
        now = QDateTime(day, QTime(12, 0));
    }
    // Ends in "/" because the configuration file name is appended to it.
    const QString folder = QDir(args[0]).absolutePath() + u'/';
    Connection con(QStringLiteral("review"));
    // On failure OpenNotebookOrSay has its chance to tell err why, and the command ends with code
    // 1.
    if (!OpenNotebookOrSay(con, QStringLiteral("review"), folder, err))
        return 1;
    TIniOptions options;
    options.LoadFromFile(folder + Consts::ConfigFile);
    try {
        ReviewStore store(con);
        const QHash<QString, QString> due = store.dueDays();
        // The per-day limit on new questions comes from the notebook's configuration file.
        for (const QString& id : store.sessionQuestions(now, options.ParamReviewNewPerDay)) {
            // One query per question, giving the rowid that the program numbers questions by.
            const qint64 number =
                con.scalar(QStringLiteral("select rowid from TiMu where TiMuID = ?"), {id}).toLongLong();
            // Questions with no entry in dueDays are printed as "新".
            out << number << '\t' << id << '\t' << due.value(id, QStringLiteral("新")) << '\n';
        }
    } catch (const std::exception& e) {
        err << "quirectl review: " << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
    return 0;
}

// Replays a review log line by line and prints each non-empty result; the first bad line stops it
// with code 1.
int reviewSim(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.size() != 1) {
        err << "usage: quirectl review-sim LOG.csv\n";
        return 2;
    }
    QFile file(args[0]);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        err << "quirectl review-sim: cannot read " << args[0] << ": " << file.errorString() << '\n';
        return 1;
    }
    // One replay object reads every line in order, so any schedule it keeps builds up across the
    // log.
    ReviewLogReplay replay;
    int number = 0;
    while (!file.atEnd()) {
        // Counted from 1 before the line is read, so an error names the line as a text editor
        // counts it.
        ++number;
        // readLine keeps the line ending; the line is passed to the replay with it.
        const QString line = QString::fromUtf8(file.readLine());
        try {
            const QString result = replay.replay(line);
            if (!result.isEmpty())
                out << result << '\n';
        } catch (const ReviewLogReplay::BadLine& e) {
            err << "quirectl review-sim: line " << number << ": " << QString::fromUtf8(e.what()) << '\n';
            return 1;
        }
    }
    return 0;
}

// review and review-sim are registered like the other commands, at program start.
const CliCommand::Registration reviewRegistration(
    {QStringLiteral("review"), QStringLiteral("DIR --due [--date YYYY-MM-DD]"),
     QStringLiteral("list the questions a review session shows that day: due ones first, then new ones"),
     review});
const CliCommand::Registration simRegistration(
    {QStringLiteral("review-sim"), QStringLiteral("LOG.csv"),
     QStringLiteral("replay a review log (card,time,grade per line) and print each schedule"), reviewSim});
} // namespace
