#pragma once

#include <QObject>
#include <memory>

class QLocalServer;
class QLockFile;

// One running copy per user: the first copy holds a lock file and listens on a local socket; a later
// copy asks it to come to the front and then ends before creating anything.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True for the first copy (which then listens); false for a later copy, after it has asked the
    // first one to restore and raise its window.
    bool claim();
    QString serverName() const { return m_serverName; }
    // What a later copy asks of the first one instead of the restore, e.g. "capture 0" from the
    // command line; one line of text.
    void setRequest(const QString& request) { m_request = request; }

Q_SIGNALS:
    void restoreRequested();
    void requested(const QString& request); // any request other than the restore

private:
    QString m_serverName;
    QString m_request;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
