#pragma once

#include <QCommandLineParser>
#include <QStringList>
#include <optional>

// The options of one of our programs, read before the application object exists, so that --help and
// --version answer on a terminal without a display. Qt's own options (-platform, -style, …) pass
// through untouched for the application object to take.
class ProgramCommandLine {
public:
    ProgramCommandLine(const QString& program, const QString& version, const QString& description);

    QCommandLineParser& parser() { return m_parser; }
    // Parses the arguments (the program's name first). When the program should end now (help,
    // version or a wrong argument, each printed), the exit code; otherwise nothing.
    std::optional<int> parse(const QStringList& arguments);
    static QStringList argumentsOf(int argc, char** argv);

    QString helpText() const;
    // A program with its own list of commands shows that instead of the parser's.
    void setHelpText(const QString& text) { m_helpText = text; }
    QString versionText() const { return m_program + u' ' + m_version + u'\n'; }

private:
    QString m_program, m_version, m_helpText;
    QCommandLineParser m_parser;
};
