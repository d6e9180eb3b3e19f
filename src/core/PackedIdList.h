#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

// A long list of question IDs kept as one UTF-8 buffer: a review session's thousands of due IDs
// cost two growing allocations instead of one string each, and each ID becomes a QString only
// when it is asked for.
class PackedIdList {
public:
    void append(QByteArrayView utf8);
    void append(const QString& id) { append(QByteArrayView(id.toUtf8())); }
    int size() const { return int(m_ends.size()); }
    bool isEmpty() const { return m_ends.empty(); }
    QString at(int i) const;
    QStringList toStringList() const;

private:
    // Not a QByteArray: its append goes through insert() and cost about ten times the reading of
    // the IDs themselves in the review benchmark; std::string appends in place.
    std::string m_bytes;
    std::vector<size_t> m_ends; // where each ID ends in m_bytes
};
