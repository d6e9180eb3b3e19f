/*
 * Sets the application's names and shows any exception that escapes an event handler instead of
 * letting it leave the event loop. It also loads the Qt Chinese translations that are found.
 */
#include "shell/QuireApplication.h"

#include "data/ErrorDisplay.h"

#include <QLibraryInfo>
#include <QTranslator>

QuireApplication::QuireApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("quiredesk"));
    setOrganizationName(QStringLiteral("Mindora"));
}

bool QuireApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
        return false;
    }
}

void QuireApplication::loadChineseTranslations() {
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase_zh_CN", "qt_zh_CN"}) {
        auto* translator = new QTranslator(this);
        if (translator->load(QString::fromLatin1(name), dir))
            installTranslator(translator);
        else
            delete translator;
    }
}
