/*
 * Names the application, turns an exception escaping any event handler into a shown error instead
 * of ending the program, and installs whichever of Qt's Chinese translations load.
 */
#include "viewer/ViewerApplication.h"

#include "data/ErrorDisplay.h"

#include <QLibraryInfo>
#include <QTranslator>

ViewerApplication::ViewerApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("lumiscope"));
    setOrganizationName(QStringLiteral("Mindora"));
}

bool ViewerApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
        // The event counts as unhandled.
        return false;
    }
}

void ViewerApplication::loadChineseTranslations() {
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase_zh_CN", "qt_zh_CN"}) {
        // A translator that fails to load is deleted here; a loaded one is released to the
        // application, its parent.
        auto translator = std::make_unique<QTranslator>(this);
        if (translator->load(QString::fromLatin1(name), dir))
            installTranslator(translator.release());
    }
}
