#pragma once

#include <QString>
#include <QTemporaryDir>

// A private program folder for a benchmark: Custom/ from the build's output folder and a fresh
// ready-made database, so no benchmark touches a real notebook.
class BenchNotebook {
public:
    BenchNotebook();
    QString path() const { return m_dir.path() + u'/'; }

private:
    QTemporaryDir m_dir;
};
