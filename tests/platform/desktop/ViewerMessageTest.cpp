#include "platform/desktop/ViewerMessage.h"
#include "platform/desktop/RuntimeFolder.h"
#include "platform/desktop/ViewerMessageReader.h"

#include <QFileInfo>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {
QByteArray utf16(const QString& text) {
    QByteArray bytes;
    for (QChar c : text) {
        char unit[2];
        qToLittleEndian<quint16>(c.unicode(), unit);
        bytes.append(unit, 2);
    }
    return bytes;
}
} // namespace

TEST(ViewerMessage, PathKeepsTheCopyDataLayout) {
    const QString path = QStringLiteral("/home/小明/错题/p1.png");
    const ViewerMessage message = ViewerMessage::ForPath(path);
    EXPECT_EQ(message.dwData, 0u);
    EXPECT_EQ(message.data.size(), 2 * path.size() + 2);
    EXPECT_EQ(message.data, utf16(path) + QByteArray(2, '\0'));

    const QByteArray frame = message.frame();
    ASSERT_EQ(frame.size(), ViewerMessage::HeaderSize + message.data.size());
    EXPECT_EQ(qFromLittleEndian<quint64>(frame.constData()), 0u);
    EXPECT_EQ(qFromLittleEndian<quint32>(frame.constData() + 8), quint32(message.data.size()));
    EXPECT_EQ(message.text(), path);
}

TEST(ViewerMessage, PathNeedsItsZeroInsideCbData) {
    const QString path = QStringLiteral("/tmp/a.png");
    struct Case {
        const char* name;
        QByteArray data;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"good", utf16(path) + QByteArray(2, '\0'), path},
        {"missing zero", utf16(path), std::nullopt},
        {"empty", QByteArray(), std::nullopt},
        {"only the zero", QByteArray(2, '\0'), QString()},
        // The text ends at the first zero code unit, as it always has.
        {"zero too early",
         utf16(QStringLiteral("/tmp")) + QByteArray(2, '\0') + utf16(QStringLiteral("/x")) +
             QByteArray(2, '\0'),
         QStringLiteral("/tmp")},
        // cbData odd: the stray last byte is not a code unit.
        {"odd, zero inside", utf16(path) + QByteArray(3, '\0'), path},
        {"odd, zero cut in half", utf16(path) + QByteArray(1, '\0'), std::nullopt},
        // A zero byte that is the high half of a code unit is not a terminator.
        {"zero byte inside a unit", utf16(QStringLiteral("a\u0100b")), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewerMessage(0, c.data).text(), c.expected) << c.name;
}

TEST(ViewerMessage, DwDataDoesNotChangeThePath) {
    const ViewerMessage message(0x1234, ViewerMessage::ForPath(QStringLiteral("/x.png")).data);
    EXPECT_EQ(message.text(), QStringLiteral("/x.png"));
}

// The socket lies in the user's private runtime folder under a plain, stable name.
TEST(ViewerMessage, ServerNameIsPlainStableAndPrivate) {
    const QString path = ViewerMessage::ServerName();
    EXPECT_EQ(path, ViewerMessage::ServerName());
    EXPECT_EQ(QFileInfo(path).path(), RuntimeFolder::path());
    const QString name = QFileInfo(path).fileName();
    EXPECT_TRUE(name.startsWith(QStringLiteral("lumiscope-")));
    for (QChar c : name)
        EXPECT_TRUE(c.isLetterOrNumber() || c == u'-') << qPrintable(name);
}

TEST(ViewerMessageReader, SplitsMessagesArrivingInPieces) {
    const ViewerMessage first = ViewerMessage::ForPath(QStringLiteral("/a.png"));
    const ViewerMessage second(7, ViewerMessage::ForPath(QStringLiteral("/路径/b.jpg")).data);
    const QByteArray stream = first.frame() + second.frame();

    ViewerMessageReader reader;
    std::vector<ViewerMessage> received;
    for (char byte : stream) { // one byte at a time: the worst split
        reader.append(QByteArray(1, byte));
        while (std::optional<ViewerMessage> message = reader.next())
            received.push_back(*message);
    }
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].text(), QStringLiteral("/a.png"));
    EXPECT_EQ(received[1].dwData, 7u);
    EXPECT_EQ(received[1].text(), QStringLiteral("/路径/b.jpg"));
    EXPECT_FALSE(reader.failed());
}

TEST(ViewerMessageReader, SizeLimit) {
    // Exactly at the limit is still a message.
    ViewerMessageReader atLimit;
    atLimit.append(ViewerMessage(0, QByteArray(ViewerMessage::MaxDataSize, 'x')).frame());
    EXPECT_TRUE(atLimit.next().has_value());

    // One byte over poisons the stream at the header, before any payload is buffered, and later
    // messages on the same stream are not read.
    QByteArray header(ViewerMessage::HeaderSize, '\0');
    qToLittleEndian<quint32>(ViewerMessage::MaxDataSize + 1, header.data() + 8);
    ViewerMessageReader over;
    over.append(header);
    EXPECT_FALSE(over.next().has_value());
    EXPECT_TRUE(over.failed());
    over.append(ViewerMessage::ForPath(QStringLiteral("/a.png")).frame());
    EXPECT_FALSE(over.next().has_value());

    // A header claiming 4 GiB is refused the same way.
    qToLittleEndian<quint32>(0xFFFFFFFFu, header.data() + 8);
    ViewerMessageReader huge;
    huge.append(header);
    EXPECT_FALSE(huge.next().has_value());
    EXPECT_TRUE(huge.failed());
}
