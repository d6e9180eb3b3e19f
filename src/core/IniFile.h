#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// An INI file kept in memory in file order, so that saving keeps the sections and keys that other
// programs wrote. Section and key names compare without regard to case, as the Windows profile
// functions do. Reads UTF-8 and, when the bytes are not valid UTF-8, GBK (what those functions
// write on a Chinese system); always writes UTF-8.
class IniFile {
public:
    IniFile() = default;

    // False when the file exists but cannot be read; a missing file gives an empty INI.
    bool load(const QString& fileName);
    void parse(const QByteArray& bytes);
    // Writes to a temporary file and renames it over the old one, so a failed write never leaves a
    // truncated file. Returns false (and leaves the old file) when that is impossible.
    bool save(const QString& fileName, QString* error = nullptr) const;
    QByteArray serialize() const;

    bool hasKey(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& fallback = {}) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    QStringList sections() const;
    QStringList keys(const QString& section) const;

private:
    struct Entry {
        QString key;
        QString value;
        QString raw; // comments and unparsable lines are kept verbatim
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };
    Section* findSection(const QString& name);
    const Section* findSection(const QString& name) const;

    std::vector<Entry> m_preamble;
    std::vector<Section> m_sections;
};
