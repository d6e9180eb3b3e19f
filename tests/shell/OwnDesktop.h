#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

// The desktop's MIME defaults in a folder of the test's own while it lives: no application for
// HTML until a browser is added, which writes what it is asked to open into opened().
class OwnDesktop {
public:
    OwnDesktop();
    ~OwnDesktop();
    OwnDesktop(const OwnDesktop&) = delete;
    OwnDesktop& operator=(const OwnDesktop&) = delete;

    void addBrowser();
    QString opened() const { return m_dir.filePath("opened.txt"); }

private:
    struct Saved {
        const char* name;
        bool set;
        QByteArray value;
    };
    void writeFile(const QString& name, const QString& text) const;

    QTemporaryDir m_dir;
    QList<Saved> m_saved;
};
