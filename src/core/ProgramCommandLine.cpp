/*
 * Parses a program's own options before any application object exists. Help and version print
 * their text and give exit code 0, and a parse error prints to standard error and gives 2. Qt's
 * window-system options are registered hidden, so the parser accepts them instead of rejecting
 * them as unknown. The help text is the parser's own, with its executable placeholder replaced by
 * the program's name, unless a text of the program's own was set.
 */
#include "core/ProgramCommandLine.h"

#include <cstdio>

namespace {
// The options QGuiApplication takes itself; the value-taking ones first.
const char* const kQtValueOptions[] = {
    "platform",        "platformpluginpath", "platformtheme", "style",   "stylesheet", "display", "geometry",
    "qwindowgeometry", "qwindowtitle",       "qwindowicon",   "session", "plugin",     "title",   "name",
    "qmljsdebugger"};
const char* const kQtFlagOptions[] = {"reverse", "nograb", "dograb", "sync", "widgetcount"};

void print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}
} // namespace

ProgramCommandLine::ProgramCommandLine(const QString& program, const QString& version,
                                       const QString& description)
    : m_program(program), m_version(version) {
    m_parser.setApplicationDescription(description);
    // In this mode a single-dash word such as -platform is read as the long option platform, not
    // as the letters p, l, a and so on.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    m_parser.addOption(
        {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and end.")});
    m_parser.addOption(
        {{QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Show the version and end.")});
    for (const char* name : kQtValueOptions) {
        // The value name makes the option take the next argument, so in "-style fusion" the word
        // fusion is not left behind as a positional argument.
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        m_parser.addOption(option);
    }
    for (const char* name : kQtFlagOptions) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        m_parser.addOption(option);
    }
}

QStringList ProgramCommandLine::argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

std::optional<int> ProgramCommandLine::parse(const QStringList& arguments) {
    if (!m_parser.parse(arguments)) {
        print(stderr, m_program + QStringLiteral(": ") + m_parser.errorText() + QStringLiteral(" (see ") +
                          m_program + QStringLiteral(" --help)\n"));
        return 2;
    }
    // Help is checked before version, so a line with both prints only the help.
    if (m_parser.isSet(QStringLiteral("help"))) {
        print(stdout, helpText());
        return 0;
    }
    if (m_parser.isSet(QStringLiteral("version"))) {
        print(stdout, versionText());
        return 0;
    }
    return std::nullopt;
}

QString ProgramCommandLine::helpText() const {
    if (!m_helpText.isEmpty())
        return m_helpText;
    // Without an application object the parser cannot know the program's name.
    QString text = m_parser.helpText();
    text.replace(QStringLiteral("<executable_name>"), m_program);
    return text;
}
