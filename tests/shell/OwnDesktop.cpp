/*
 * Points the four XDG data and config variables at a temporary folder while the object lives.
 * addBrowser writes a shell-script browser that records its argument in opened(), a desktop entry
 * for it, and a mimeapps.list that makes it the text/html default.
 */
#include "OwnDesktop.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

OwnDesktop::OwnDesktop() {
    for (const char* variable : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) {
        // Whether the variable was set is kept apart from its value, so the destructor can unset
        // one that was absent instead of leaving it set to an empty value.
        m_saved.append({variable, qEnvironmentVariableIsSet(variable), qgetenv(variable)});
        qputenv(variable, m_dir.path().toUtf8());
    }
}

OwnDesktop::~OwnDesktop() {
    for (const Saved& s : m_saved)
        s.set ? qputenv(s.name, s.value) : qunsetenv(s.name);
}

void OwnDesktop::addBrowser() {
    QDir(m_dir.path()).mkpath("applications");
    writeFile("browser", QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\n").arg(opened()));
    QFile(m_dir.filePath("browser")).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    writeFile(
        "applications/testbrowser.desktop",
        QStringLiteral("[Desktop Entry]\nType=Application\nName=Browser\nExec=%1 %u\nMimeType=text/html;\n")
            .arg(m_dir.filePath("browser")));
    writeFile("mimeapps.list", "[Default Applications]\ntext/html=testbrowser.desktop\n");
}

void OwnDesktop::writeFile(const QString& name, const QString& text) const {
    QFile f(m_dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0)
        throw std::runtime_error("cannot write " + name.toStdString());
}
