/*
 * Registers list, which opens DIR through Notebook and turns one option and its value into a
 * NavSelection. It asks the notebook for the matching question rows and prints them as
 * tab-separated columns under a header line. The arguments must be exactly DIR, option and value.
 * Anything else is a usage error with exit code 2, and failures to open or select exit with code
 * 1.
 */
#include "cli/CliCommand.h"
#include "core/Notebook.h"

namespace {
const char* const kUsage =
    "usage: quirectl list DIR [--directory ID | --category ID | --plan ID | --numbers \"12 15\"]\n";

// One line per field; tabs and line breaks of a value would break the columns.
QString cell(const QString& value) {
    // Example: "a\tb\r\nc" becomes "a b  c". Each break character turns into one space.
    QString text = value;
    text.replace(u'\t', u' ');
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

int list(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.size() != 3) {
        err << kUsage;
        return 2;
    }
    const QString option = args[1];
    const QString value = args[2];
    Notebook notebook(QStringLiteral("list"));
    // Status converts to true on success. Otherwise error() holds the message.
    if (const Status opened = notebook.open(args[0]); !opened) {
        err << "quirectl list: " << opened.error() << '\n';
        return 1;
    }
    NavSelection selection;
    if (option == QLatin1String("--directory")) {
        selection.mode = NavMode::MuLu;
        selection.curMuLuID = value; // as the list does while the directory dataset is closed
    } else if (option == QLatin1String("--category")) {
        selection.mode = NavMode::FenLei;
        selection.fenLeiIDs = {value};
    } else if (option == QLatin1String("--plan")) {
        selection.mode = NavMode::JiHua;
        // The plan's question IDs are looked up here, and the selection carries them rather than
        // the plan ID.
        selection.planTiMuIDs = notebook.planQuestions({value}).value();
    } else if (option == QLatin1String("--numbers")) {
        selection.mode = NavMode::BianHao;
        // The numbers text is passed on unparsed, as the memo text.
        selection.memo = value;
    } else {
        err << kUsage;
        return 2;
    }
    const Result<QList<QuestionRow>> rows = notebook.select(selection);
    if (!rows) {
        err << "quirectl list: " << rows.error() << '\n';
        return 1;
    }
    out << "编号\tID\t层级\t题型\t出错原因\t描述（关键字）\n";
    // Only the text fields go through cell. The number and the level are numbers and cannot
    // contain tabs or line breaks.
    for (const QuestionRow& row : rows.value())
        out << QStringList{QString::number(row.number),
                           cell(row.id),
                           QString::number(row.level),
                           cell(row.type),
                           cell(row.reason),
                           cell(row.keywords)}
                   .join(u'\t')
            << '\n';
    return 0;
}

const CliCommand::Registration registration(
    {QStringLiteral("list"),
     QStringLiteral("DIR [--directory ID | --category ID | --plan ID | --numbers \"12 15\"]"),
     QStringLiteral("print the questions of a directory, category, plan or numbers in list order"), list});
} // namespace
