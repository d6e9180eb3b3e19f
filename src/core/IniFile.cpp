/*
 * Keeps an INI file as a preamble of lines before the first section, followed by sections that
 * each hold an ordered list of entries. An entry is either a key with its value or a raw line kept
 * as read. load and parse rebuild both from bytes, and serialize writes them back in the same
 * order with CRLF line ends; save commits that text through QSaveFile. Every lookup goes through
 * findSection and compares section and key names case-insensitively, taking the first match.
 */
#include "core/IniFile.h"

#include "core/TextCodec.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>

bool IniFile::load(const QString& fileName) {
    m_preamble.clear();
    m_sections.clear();
    QFile file(fileName);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    parse(file.readAll());
    return true;
}

// Each line becomes one entry. A bracketed line opens a section, a line with a non-blank key
// before its first '=' becomes key and value, and anything else is kept raw.
void IniFile::parse(const QByteArray& bytes) {
    m_preamble.clear();
    m_sections.clear();
    const QString text = TextCodec::decodeUtf8OrGbk(bytes);
    const QStringList lines = text.split(u'\n');
    // The keys already in the section being read (case-folded): one lookup per line keeps a
    // large file linear.
    QSet<QString> seen;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Splitting on \n leaves the \r of CRLF files at the end of each line.
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        // Text ending in a line break splits into a final empty string; skipping only that last
        // blank line keeps a load and save from adding a blank line each time.
        if (i == lines.size() - 1 && trimmed.isEmpty())
            break;
        // Lines before the first header go to the preamble.
        auto& target = m_sections.empty() ? m_preamble : m_sections.back().entries;
        if (trimmed.startsWith(u'[') && trimmed.contains(u']')) {
            // Text after the first ']' is dropped, so "[a] ; note" names the section "a".
            m_sections.push_back({trimmed.mid(1, trimmed.indexOf(u']') - 1).trimmed(), {}});
            seen.clear();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // eq <= 0 covers lines with no '=' and lines that start with it; a key of blanks only, as
        // in "  =x", is kept raw too.
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || eq <= 0 || line.left(eq).trimmed().isEmpty()) {
            target.push_back({{}, {}, line});
            continue;
        }
        const QString key = line.left(eq).trimmed();
        // A repeated key: the profile functions read the first one.
        const QString folded = key.toCaseFolded();
        const bool duplicate = seen.contains(folded);
        seen.insert(folded);
        // A later duplicate is kept as a raw line, so it survives a save while value() and
        // setValue() see only the first.
        if (duplicate)
            target.push_back({{}, {}, line});
        else
            target.push_back({key, line.mid(eq + 1).trimmed(), {}});
    }
}

// Keyed entries are written again as key=value, so blanks around '=' are not kept. Raw lines come
// back unchanged, and headers are rebuilt from the name alone.
QByteArray IniFile::serialize() const {
    QString out;
    auto writeEntries = [&out](const std::vector<Entry>& entries) {
        for (const Entry& e : entries)
            out += (e.key.isEmpty() ? e.raw : e.key + u'=' + e.value) + QStringLiteral("\r\n");
    };
    writeEntries(m_preamble);
    for (const Section& s : m_sections) {
        out += u'[' + s.name + QStringLiteral("]\r\n");
        writeEntries(s.entries);
    }
    return out.toUtf8();
}

bool IniFile::save(const QString& fileName, QString* error) const {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = serialize();
    // A short write or a failed commit reports QSaveFile's error, and cancelWriting discards the
    // temporary file.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    // The configuration names the pupil's categories and lists: its owner's alone.
    QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

// Returns the first section whose name matches without regard to case. A later section with the
// same name is never reached by lookups but is still saved.
IniFile::Section* IniFile::findSection(const QString& name) {
    for (Section& s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Section* IniFile::findSection(const QString& name) const {
    // The const overload reuses the non-const search, which only reads.
    return const_cast<IniFile*>(this)->findSection(name);
}

bool IniFile::hasKey(const QString& section, const QString& key) const {
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            if (!e.key.isEmpty() && e.key.compare(key, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const {
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            if (!e.key.isEmpty() && e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
    return fallback;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    // A value is one line in this format.
    QString single = value;
    single.replace(u'\r', u' ').replace(u'\n', u' ');
    Section* s = findSection(section);
    // A missing section is appended at the end of the file.
    if (!s) {
        m_sections.push_back({section, {}});
        s = &m_sections.back();
    }
    // An existing key is updated in place, keeping its position and its original spelling.
    for (Entry& e : s->entries)
        if (!e.key.isEmpty() && e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = single;
            return;
        }
    // New keys go after the last key of the section, before any trailing blank lines.
    auto pos = s->entries.end();
    // Steps back over entries that are blank raw lines only. Example: entries [a=1, b=2, "", ""]
    // put the new key at index 2, before the two blanks. A comment line stops the walk.
    while (pos != s->entries.begin() && std::prev(pos)->key.isEmpty() &&
           std::prev(pos)->raw.trimmed().isEmpty())
        --pos;
    s->entries.insert(pos, Entry{key, single, {}});
}

QStringList IniFile::sections() const {
    QStringList names;
    for (const Section& s : m_sections)
        names << s.name;
    return names;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList names;
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            if (!e.key.isEmpty())
                names << e.key;
    return names;
}
