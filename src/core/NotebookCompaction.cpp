#include "core/NotebookCompaction.h"

#include "core/CompactPng.h"
#include "core/Connection.h"
#include "core/Consts.h"
#include "core/DataBackup.h"
#include "core/Transaction.h"
#include "platform/imaging/PictureBytes.h"

#include <QFileInfo>
#include <QImage>
#include <vector>

const QString NotebookCompaction::PhaseHint = QStringLiteral("正在整理题目图片...");

namespace {
const char* const PictureColumns[] = {"Pic_TiMu", "Pic_DaAn", "Pic_Annex"};
// A transaction ends after this many questions or this many picture bytes read, whichever comes
// first: few commits keep it quick, small ones keep the journal and the work lost to a kill small.
constexpr int BatchRows = 50;
constexpr qint64 BatchBytes = 32 * 1024 * 1024;

// The smaller exact form of stored bytes, or nothing when they are already as small, hold no
// readable picture, or the new form would not give back the same pixels and resolution.
QByteArray smallerForm(const QByteArray& stored) {
    // Grey and palette files were written by the compact encoder: before it, every picture was
    // stored as RGB or RGBA. They are left undecoded, which keeps a second run quick.
    const int type = CompactPng::colourType(stored);
    if (type == CompactPng::Grey || type == CompactPng::Palette)
        return {};
    const QImage picture = PictureBytes::decode(stored);
    if (picture.isNull())
        return {};
    const QImage smallest = CompactPng::smallestForm(picture);
    // Full colour stays full colour, written as it was before: nothing to gain.
    if ((type == CompactPng::Rgb && smallest.format() == QImage::Format_RGB32) ||
        (type == CompactPng::Rgba && smallest.format() == QImage::Format_ARGB32))
        return {};
    const QByteArray fresh = CompactPng::write(smallest, CompactPng::zlibLevelFor(smallest.format()));
    if (fresh.size() >= stored.size())
        return {};
    QImage back;
    if (!back.loadFromData(fresh, "PNG") || !CompactPng::samePixels(picture, back) ||
        back.dotsPerMeterX() != picture.dotsPerMeterX() || back.dotsPerMeterY() != picture.dotsPerMeterY())
        return {};
    return fresh;
}
} // namespace

NotebookCompaction::NotebookCompaction(Connection& con, QString appPath)
    : m_con(con), m_appPath(std::move(appPath)) {}

NotebookCompaction::Result NotebookCompaction::Compact() {
    const QString database = m_appPath + Consts::DatabaseFile;
    Result result;
    result.bytesBefore = QFileInfo(database).size();
    m_safetyCopy = DataBackup::MakeSafetyCopy(m_con, m_appPath, now);

    std::vector<qint64> rows;
    {
        Statement list(m_con, QStringLiteral("select rowid from TiMu order by rowid"));
        while (list.step())
            rows.push_back(list.value(0).toLongLong());
    }
    if (progress.phase)
        progress.phase(PhaseHint, int(rows.size()));

    size_t next = 0;
    while (next < rows.size()) {
        Transaction transaction(m_con, Transaction::Unfinished::Rollback);
        qint64 bytesRead = 0;
        for (int n = 0; n < BatchRows && next < rows.size() && bytesRead < BatchBytes; ++n, ++next) {
            bytesRead += CompactRow(rows[next], result.pictures);
            if (progress.step)
                progress.step();
        }
        transaction.commit();
    }
    // VACUUM rewrites the whole file; an already compact notebook is left as it is.
    if (result.pictures > 0 || m_con.scalar(QStringLiteral("pragma freelist_count")).toLongLong() > 0)
        m_con.exec(QStringLiteral("vacuum"));
    result.bytesAfter = QFileInfo(database).size();
    result.questions = m_con.scalar(QStringLiteral("select count(*) from TiMu")).toInt();
    return result;
}

// Returns the picture bytes read, for sizing the transactions.
qint64 NotebookCompaction::CompactRow(qint64 rowId, int& replaced) {
    qint64 bytesRead = 0;
    for (const char* column : PictureColumns) {
        const QString name = QString::fromLatin1(column);
        const QByteArray stored =
            m_con.scalar(QStringLiteral("select %1 from TiMu where rowid = ?").arg(name), {rowId})
                .toByteArray();
        bytesRead += stored.size();
        if (stored.isEmpty())
            continue;
        const QByteArray smaller = smallerForm(stored);
        if (smaller.isEmpty())
            continue;
        m_con.exec(QStringLiteral("update TiMu set %1 = ? where rowid = ?").arg(name), {smaller, rowId});
        ++replaced;
    }
    return bytesRead;
}

QString NotebookCompaction::SizeText(qint64 bytes) {
    constexpr qint64 MB = 1024 * 1024;
    // A small notebook in MB reads "0.0 MB", as if it were empty.
    if (bytes < MB)
        return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
    return QStringLiteral("%1 MB").arg(QString::number(double(bytes) / double(MB), 'f', 1));
}

QString NotebookCompaction::Summary(const Result& result) {
    return QStringLiteral("压缩完成：%1 道题目完好，%2 张图片改存为更小的格式；数据库 %3 → %4")
        .arg(result.questions)
        .arg(result.pictures)
        .arg(SizeText(result.bytesBefore), SizeText(result.bytesAfter));
}
