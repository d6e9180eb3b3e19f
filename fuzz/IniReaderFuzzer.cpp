// The configuration file also arrives inside backup archives: any bytes must parse, and what is
// parsed must write out and parse again the same.
#include "FuzzApplication.h"

#include "core/IniFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzApplication::ensure();
    IniFile ini;
    ini.parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (const QString& section : ini.sections())
        for (const QString& key : ini.keys(section))
            ini.value(section, key);
    IniFile again;
    again.parse(ini.serialize());
    if (again.serialize() != ini.serialize())
        std::abort(); // writing and reading back must be stable
    return 0;
}
