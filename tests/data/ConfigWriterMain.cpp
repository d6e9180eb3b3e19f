// Writes a large configuration file again and again until it is killed.
#include "core/IniFile.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString file = app.arguments().value(1);
    for (int round = 0; round < 1000; ++round) {
        IniFile ini;
        ini.load(file);
        for (int i = 0; i < 2000; ++i)
            ini.setValue(QStringLiteral("Bulk"), QStringLiteral("Bulk%1").arg(i), QString(3000, u'x'));
        if (!ini.save(file))
            return 1;
    }
    return 0;
}
