#include "cli/CliCommand.h"
#include "core/Connection.h"
#include "core/NavQuery.h"

namespace {
const char* const kUsage =
    "usage: quirectl list DIR [--directory ID | --category ID | --plan ID | --numbers \"12 15\"]\n";

// One line per field; tabs and line breaks of a value would break the columns.
QString cell(const QVariant& value) {
    QString text = value.toString();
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
    Connection con(QStringLiteral("list"));
    if (!OpenNotebookOrSay(con, QStringLiteral("list"), args[0], err))
        return 1;
    NavSelection selection;
    if (option == QLatin1String("--directory")) {
        selection.mode = NavMode::MuLu;
        selection.curMuLuID = value; // as the list does while the directory dataset is closed
    } else if (option == QLatin1String("--category")) {
        selection.mode = NavMode::FenLei;
        selection.fenLeiIDs = {value};
    } else if (option == QLatin1String("--plan")) {
        selection.mode = NavMode::JiHua;
        selection.planTiMuIDs = NavQuery::CollectPlanIDs(con, {value});
    } else if (option == QLatin1String("--numbers")) {
        selection.mode = NavMode::BianHao;
        selection.memo = value;
    } else {
        err << kUsage;
        return 2;
    }
    const SqlStatement statement = NavQuery::TiMuList(selection);
    Statement st(con, statement.sql);
    st.bindAll(statement.params);
    int columns[6] = {};
    const char* const names[6] = {"rowid", "TIMUID", "CHUCUO", "TiXing", "BEIZHU", "DESCRIPTION"};
    for (int i = 0; i < 6; ++i) {
        columns[i] = -1;
        for (int c = 0; c < st.columnCount(); ++c)
            if (st.columnName(c).compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
                columns[i] = c;
    }
    out << "编号\tID\t层级\t题型\t出错原因\t描述（关键字）\n";
    while (st.step()) {
        QStringList fields;
        for (int c : columns)
            fields << (c < 0 ? QString() : cell(st.value(c)));
        out << fields.join(u'\t') << '\n';
    }
    return 0;
}

const CliCommand::Registration registration(
    {QStringLiteral("list"),
     QStringLiteral("DIR [--directory ID | --category ID | --plan ID | --numbers \"12 15\"]"),
     QStringLiteral("print the questions of a directory, category, plan or numbers in list order"), list});
} // namespace
