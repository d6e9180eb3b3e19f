// quirectl review-sim LOG.csv: the review scheduler over a log, without a notebook.
#include "cli/CliCommand.h"
#include "core/ReviewLogReplay.h"

#include <QFile>

namespace {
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
    ReviewLogReplay replay;
    int number = 0;
    while (!file.atEnd()) {
        ++number;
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

const CliCommand::Registration registration(
    {QStringLiteral("review-sim"), QStringLiteral("LOG.csv"),
     QStringLiteral("replay a review log (card,time,grade per line) and print each schedule"), reviewSim});
} // namespace
