/*
 * Keeps the IDs end to end in one byte buffer, with each ID's end offset; an ID starts where the
 * previous one ended, or at zero.
 */
#include "core/PackedIdList.h"

void PackedIdList::append(QByteArrayView utf8) {
    m_bytes.append(utf8.data(), size_t(utf8.size()));
    m_ends.push_back(m_bytes.size());
}

QString PackedIdList::at(int i) const {
    const size_t begin = i == 0 ? 0 : m_ends[size_t(i) - 1];
    return QString::fromUtf8(m_bytes.data() + begin, qsizetype(m_ends[size_t(i)] - begin));
}

QStringList PackedIdList::toStringList() const {
    QStringList ids;
    ids.reserve(size());
    for (int i = 0; i < size(); ++i)
        ids << at(i);
    return ids;
}
