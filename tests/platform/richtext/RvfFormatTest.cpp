#include "DocumentComparison.h"
#include "SampleDocument.h"

#include "platform/richtext/RichTextError.h"
#include "platform/richtext/RvfFormat.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QUrl>
#include <QtEndian>
#include <gtest/gtest.h>
#include <limits>
#include <tuple>

namespace {

// A file around a payload, with a correct header and checksum.
QByteArray Sealed(const QByteArray& payload) {
    QByteArray bytes("QUIRERVF");
    QDataStream header(&bytes, QIODevice::Append);
    header << RvfFormat::Version << quint64(payload.size());
    header.writeRawData(QCryptographicHash::hash(payload, QCryptographicHash::Sha256).constData(), 32);
    return bytes + payload;
}

TEST(RvfFormat, SaveThenLoadGivesTheIdenticalDocument) {
    auto original = SampleDocument::Full();
    original->setDefaultFont(QFont(QStringLiteral("宋体"), 11));
    QTextFrameFormat frame = original->rootFrame()->frameFormat();
    frame.setLeftMargin(56.7);
    frame.setTopMargin(56.7);
    original->rootFrame()->setFrameFormat(frame);
    PageSetup page;
    page.leftMm = 20;
    page.bottomMm = 12.5;

    QTextDocument loaded;
    PageSetup loadedPage;
    RvfFormat::load(RvfFormat::save(*original, page), &loaded, &loadedPage);

    DocumentComparison::ExpectIdentical(*original, loaded);
    EXPECT_EQ(page, loadedPage);
    EXPECT_FALSE(loaded.isModified());
    EXPECT_FALSE(loaded.isUndoAvailable()) << "loading is not an edit to undo";
}

TEST(RvfFormat, SavingTwiceGivesTheSameBytes) {
    // The saved form depends only on the document: a loaded document saves to the same file.
    auto original = SampleDocument::Full();
    const QByteArray first = RvfFormat::save(*original);
    QTextDocument loaded;
    RvfFormat::load(first, &loaded);
    EXPECT_EQ(first, RvfFormat::save(loaded));
}

TEST(RvfFormat, EmptyDocumentRoundTrips) {
    QTextDocument empty;
    QTextDocument loaded;
    loaded.setPlainText(QStringLiteral("old content"));
    RvfFormat::load(RvfFormat::save(empty), &loaded);
    DocumentComparison::ExpectIdentical(empty, loaded);
}

TEST(RvfFormat, FileRoundTripAndUnwritablePath) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("未命名.rvf"));
    auto original = SampleDocument::Full();
    RvfFormat::saveFile(path, *original);
    QTextDocument loaded;
    RvfFormat::loadFile(path, &loaded);
    DocumentComparison::ExpectIdentical(*original, loaded);

    EXPECT_THROW(RvfFormat::saveFile(dir.filePath(QStringLiteral("missing/x.rvf")), *original),
                 RichTextError);
    EXPECT_THROW(RvfFormat::loadFile(dir.filePath(QStringLiteral("nothing.rvf")), &loaded), RichTextError);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("未命名.rvf")})
        << "no temporary file is left behind";
}
// Loading the file fails with a message (holding says, when given) and leaves the target document
// as it was.
void expectRefused(const QByteArray& file, const QString& says = {}) {
    QTextDocument target;
    target.setPlainText(QStringLiteral("keep me"));
    try {
        RvfFormat::load(file, &target);
        ADD_FAILURE() << "accepted";
    } catch (const RichTextError& e) {
        EXPECT_FALSE(e.message().isEmpty());
        EXPECT_TRUE(e.message().contains(says)) << e.message().toStdString();
    }
    EXPECT_EQ(target.toPlainText(), QStringLiteral("keep me"));
}

// Each damaged input is refused with a message, and the target document keeps its content.
TEST(RvfFormat, RefusesDamagedInput) {
    auto original = SampleDocument::Full();
    const QByteArray good = RvfFormat::save(*original);

    QByteArray flipped = good;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x40);
    QByteArray wrongVersion = good;
    wrongVersion[11] = 9;
    QByteArray longer = good + QByteArray("extra");
    QByteArray hugeLength = good;
    for (int i = 12; i < 20; ++i)
        hugeLength[i] = char(0x7F);

    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"empty", QByteArray()},
        {"garbage", QByteArray("this is not a document at all, just some text")},
        {"magic only", QByteArray("QUIRERVF")},
        {"header only", good.left(52)},
        {"truncated", good.left(good.size() - 10)},
        {"half", good.left(good.size() / 2)},
        {"one bit flipped", flipped},
        {"unknown version", wrongVersion},
        {"trailing bytes", longer},
        {"length beyond the file", hugeLength},
        {"RTF instead", QByteArray("{\\rtf1\\ansi hello}")},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        expectRefused(bytes);
    }
}

TEST(RvfFormat, RefusesOversizedFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.rvf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(RvfFormat::MaxFileSize + 1)); // sparse
    file.close();
    QTextDocument target;
    EXPECT_THROW(RvfFormat::loadFile(path, &target), RichTextError);
}

// A payload whose checksum is right but whose counts are absurd must still be refused
// without allocating: the counts are checked against the bytes that are there.
TEST(RvfFormat, RefusesConsistentFileWithAbsurdCounts) {
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << 210.0 << 297.0 << 15.0 << 15.0 << 10.0 << 10.0;
        out << QFont().toString() << 40.0;
        out << quint32(0);          // root frame properties
        out << quint32(0xFFFFFFF0); // pictures
    }
    QTextDocument target;
    EXPECT_THROW(RvfFormat::load(Sealed(payload), &target), RichTextError);
}

// A sealed file whose page setup cannot be meant is refused like any damage: NaN or infinite
// sizes would reach the layout and the printer.
TEST(RvfFormat, RefusesPageSetupValuesThatCannotBeMeant) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::tuple<double, double, double, double, double, double>
            values; // width, height, left, top, right, bottom
    } cases[] = {
        {"NaN width", {nan, 297, 15, 15, 10, 10}},
        {"infinite height", {210, inf, 15, 15, 10, 10}},
        {"negative infinite margin", {210, 297, -inf, 15, 10, 10}},
        {"NaN margin", {210, 297, 15, nan, 10, 10}},
        {"zero width", {0, 297, 0, 15, 0, 10}},
        {"negative height", {210, -297, 15, 15, 10, 10}},
        {"a kilometre of paper", {1e6, 297, 15, 15, 10, 10}},
        {"negative margin", {210, 297, 15, 15, -10, 10}},
        {"margins wider than the paper", {210, 297, 150, 15, 100, 10}},
        {"margins taller than the paper", {210, 297, 15, 200, 10, 100}},
    };
    auto original = SampleDocument::Full();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PageSetup setup;
        std::tie(setup.paperWidthMm, setup.paperHeightMm, setup.leftMm, setup.topMm, setup.rightMm,
                 setup.bottomMm) = k.values;
        expectRefused(RvfFormat::save(*original, setup), QStringLiteral("文档已损坏"));
    }
    // The same holds for the indent width stored beside the page setup.
    for (const double indent : {nan, inf, -1.0, 1e6}) {
        SCOPED_TRACE(indent);
        QTextDocument odd;
        odd.setPlainText(QStringLiteral("indented"));
        odd.setIndentWidth(indent);
        expectRefused(RvfFormat::save(odd, PageSetup()), QStringLiteral("文档已损坏"));
    }
    // A real setup, odd but possible, still loads.
    PageSetup setup;
    setup.paperWidthMm = 148;
    setup.paperHeightMm = 105;
    setup.leftMm = setup.rightMm = setup.topMm = setup.bottomMm = 0;
    QTextDocument loaded;
    PageSetup back;
    RvfFormat::load(RvfFormat::save(*original, setup), &loaded, &back);
    EXPECT_EQ(back.paperWidthMm, 148);
    EXPECT_EQ(back.paperHeightMm, 105);
}

} // namespace

namespace {

// A file whose runs name a picture it does not hold must not make the document read that name
// as a file from disk.
TEST(RvfFormat, PictureNamesNeverReachTheFileSystem) {
    QTemporaryDir dir;
    const QString inside = dir.filePath(QStringLiteral("picture1.png"));
    const QString outside = dir.filePath(QStringLiteral("picture2.png"));
    QTextDocument source;
    SampleDocument::AppendPicture(source, inside, SampleDocument::Picture(10, 10, Qt::blue));
    ASSERT_TRUE(SampleDocument::Picture(10, 10, Qt::red).save(outside));
    // The run names another picture than the one the file holds.
    QByteArray payload = RvfFormat::save(source).mid(52);
    const auto utf16 = [](const QString& text) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << text;
        return bytes.mid(4); // the characters, without the length
    };
    const qsizetype run = payload.lastIndexOf(utf16(inside));
    ASSERT_GT(run, payload.indexOf(utf16(inside)));
    payload.replace(run, utf16(outside).size(), utf16(outside));
    QTextDocument loaded;
    RvfFormat::load(Sealed(payload), &loaded);
    EXPECT_EQ(loaded.begin().begin().fragment().charFormat().toImageFormat().name(), outside);
    EXPECT_TRUE(loaded.resource(QTextDocument::ImageResource, QUrl(outside)).value<QImage>().isNull());
}

} // namespace

namespace {

// A picture in the file is read only as the PNG it must be: an SVG in its place would be rendered,
// and its <image> loads a local file into the document.
TEST(RvfFormat, APictureThatIsNoPngIsRefused) {
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("secret.png"));
    ASSERT_TRUE(SampleDocument::Picture(8, 8, Qt::red).save(secret));
    const QByteArray svg = SampleDocument::SvgPullingIn(secret);
    QTextDocument source;
    SampleDocument::AppendPicture(source, QStringLiteral("p1"), SampleDocument::Picture(8, 8, Qt::blue));
    QByteArray payload = RvfFormat::save(source).mid(52);
    // The picture's bytes follow their length; the SVG takes their place.
    const qsizetype png = payload.indexOf(QByteArray("\x89PNG", 4));
    ASSERT_GT(png, 4);
    const quint32 length = qFromBigEndian<quint32>(payload.constData() + png - 4);
    QByteArray svgWithLength(4, '\0');
    qToBigEndian<quint32>(quint32(svg.size()), svgWithLength.data());
    payload.replace(png - 4, 4 + qsizetype(length), svgWithLength + svg);
    expectRefused(Sealed(payload), QStringLiteral("文档已损坏"));
}

} // namespace
