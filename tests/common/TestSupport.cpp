#include "common/TestSupport.h"

#include "ReadyDatabase.h"
#include "core/Consts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <stdexcept>

QString OutputDir() {
    return qEnvironmentVariable("QUIRE_OUTPUT_DIR");
}
QString SourceDir() {
    return qEnvironmentVariable("QUIRE_SOURCE_DIR");
}

TestProgramFolder::TestProgramFolder(bool withDatabase) {
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    QDir(path()).mkpath(QStringLiteral("Custom"));
    const QDir custom(OutputDir() + QStringLiteral("/Custom"));
    for (const QString& name : custom.entryList(QDir::Files))
        QFile::copy(custom.filePath(name), path() + QStringLiteral("Custom/") + name);
    QDir(path()).mkpath(QStringLiteral("backup"));
    if (withDatabase)
        CreateReadyMadeDatabase(file(Consts::DatabaseFile), Consts::databaseKey());
}

QString TestProgramFolder::path() const {
    return m_dir.path() + u'/';
}

void WhenModalOpens(std::function<void(QWidget*)> action, int timeoutMs) {
    // Owned by the application: a test that ends before the timeout leaves nothing behind.
    auto* timer = new QTimer(qApp);
    QElapsedTimer clock;
    clock.start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, action, timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal || clock.elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            if (modal)
                action(modal);
        }
    });
    timer->start();
}

void AnswerBox(QMessageBox::StandardButton button, QString* text) {
    WhenModalOpens([button, text](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) {
            w->close();
            return;
        }
        if (text)
            *text = box->text();
        box->button(button)->click();
    });
}

void ClickButtonWhenModal(const QString& buttonText, int timeoutMs) {
    WhenModalOpens(
        [buttonText](QWidget* modal) {
            for (QAbstractButton* b : modal->findChildren<QAbstractButton*>()) {
                QString text = b->text();
                text.remove(u'&');
                if (text.contains(buttonText)) {
                    b->click();
                    return;
                }
            }
            modal->close();
        },
        timeoutMs);
}

CtlRun RunQuireCtl(const QStringList& args, const QMap<QString, QString>& env, int timeoutMs) {
    return RunProgram(OutputDir() + QStringLiteral("/quirectl"), args, env, timeoutMs);
}

CtlRun RunProgram(const QString& program, const QStringList& args, const QMap<QString, QString>& env,
                  int timeoutMs) {
    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = env.begin(); it != env.end(); ++it)
        environment.insert(it.key(), it.value());
    p.setProcessEnvironment(environment);
    p.start(program, args);
    p.waitForFinished(timeoutMs);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QString ProgramOutput(const QString& program, const QStringList& args, int timeoutMs) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(timeoutMs);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool PollUntil(const std::function<bool()>& condition, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (condition())
            return true;
        QThread::msleep(100);
    }
    return condition();
}
