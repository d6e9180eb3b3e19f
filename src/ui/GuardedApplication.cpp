#include "ui/GuardedApplication.h"

#include "platform/imaging/PictureLimits.h"
#include "ui/ErrorDisplay.h"
#include "ui/UiProbe.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <memory>

GuardedApplication::GuardedApplication(int& argc, char** argv, const QString& name)
    : QApplication(argc, argv) {
    setApplicationName(name);
    setOrganizationName(QStringLiteral("Mindora"));
    PictureLimits::AllowJoinedPictures();
    UiProbe::installFromEnvironment(this);
    // Test hook: a whole run, from start to a normal quit, with nobody at the keyboard.
    if (const int ms = qEnvironmentVariableIntValue(QuitAfterVariable); ms > 0)
        QTimer::singleShot(ms, this, &QCoreApplication::quit);
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
        return false;
    }
}

void GuardedApplication::loadChineseTranslations() {
    // Calendars, day and month names and Qt's own number fields follow the locale, not the texts.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase_zh_CN", "qt_zh_CN"}) {
        auto translator = std::make_unique<QTranslator>(this);
        if (translator->load(QString::fromLatin1(name), dir))
            installTranslator(translator.release());
    }
}
