// quirectl straighten / remove-ink: the paper tools (拉直页面, 去除笔迹) on picture files, with the same
// code as the tools in the programs. The original is never written to.
#include "cli/CliCommand.h"
#include "paper/InkColours.h"
#include "paper/PaperTools.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <functional>
#include <optional>

namespace {

// What a paper command makes of the picture: the new picture and a line saying what was done.
struct Made {
    // The result picture; its size is printed after a successful write.
    QImage picture;
    // Printed before "IN -> OUT" on success.
    QString said;
};
using PaperWork = std::function<Made(const QImage&)>;

// For an existing OUT, canonical paths are compared, so a link or "./a.png" naming IN is caught. A
// missing file has no canonical path, so the absolute paths are compared instead.
bool sameFile(const QString& in, const QString& out) {
    const QFileInfo from(in);
    const QFileInfo to(out);
    if (to.exists())
        return from.canonicalFilePath() == to.canonicalFilePath();
    return from.absoluteFilePath() == to.absoluteFilePath();
}

// libjpeg decodes a JPEG that breaks off (a copy from the phone cut short) as far as it goes, grey
// below, and only warns. Such a picture is refused as damaged, not straightened half grey.
class CutShortWatch {
public:
    // The flag is static and reset here, so each watch starts clean; the handler it replaces is
    // kept for the destructor to put back.
    CutShortWatch() {
        s_cutShort = false;
        s_previous = qInstallMessageHandler(&CutShortWatch::note);
    }
    ~CutShortWatch() { qInstallMessageHandler(s_previous); }
    CutShortWatch(const CutShortWatch&) = delete;
    CutShortWatch& operator=(const CutShortWatch&) = delete;
    bool cutShort() const { return s_cutShort; }

private:
    // Messages saying "premature end" (in any case) only set the flag and are swallowed; all
    // others go on to the handler installed before, when there is one.
    static void note(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (message.contains(QLatin1String("premature end"), Qt::CaseInsensitive))
            s_cutShort = true;
        else if (s_previous)
            s_previous(type, context, message);
    }
    static inline bool s_cutShort = false;
    static inline QtMessageHandler s_previous = nullptr;
};

// Fills why and returns nothing on failure; a missing file or a folder is told apart from one that
// will not decode.
std::optional<QImage> readPicture(const QString& path, QString& why) {
    if (!QFileInfo(path).isFile()) {
        why = QStringLiteral("找不到图片文件 %1").arg(path);
        return std::nullopt;
    }
    QImageReader reader(path);
    // Applies the orientation stored in the file, so a rotated phone photo is worked on upright.
    reader.setAutoTransform(true); // a phone's photo as the phone showed it
    QImage picture;
    bool cutShort = false;
    {
        const CutShortWatch watch;
        picture = reader.read();
        cutShort = watch.cutShort();
    }
    // Checked before isNull: a cut-short JPEG still decodes to a non-null picture.
    if (cutShort) {
        why = QStringLiteral("无法读取图片 %1：文件不完整（图片数据中途断了）").arg(path);
        return std::nullopt;
    }
    if (picture.isNull()) {
        why = QStringLiteral("无法读取图片 %1：文件损坏或不是图片（%2）").arg(path, reader.errorString());
        return std::nullopt;
    }
    return picture;
}

// Written to a temporary file beside OUT that replaces it only once complete: an interrupted run
// leaves no half picture.
QString writePicture(const QImage& picture, const QString& path) {
    // The format comes from OUT's suffix, lowercased: "page.JPG" is written as "jpg"; a name
    // without a suffix is written as PNG.
    QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (format.isEmpty())
        format = "png";
    if (!QImageWriter::supportedImageFormats().contains(format))
        return QStringLiteral("不支持的图片格式“%1”，请用 .png 或 .jpg").arg(QString::fromLatin1(format));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("无法写入 %1（%2）").arg(path, file.errorString());
    QImageWriter writer(&file, format);
    if (format == "jpg" || format == "jpeg")
        writer.setQuality(92);
    if (!writer.write(picture)) {
        // Discards the temporary file, so OUT keeps what it held before.
        file.cancelWriting();
        return QStringLiteral("无法写入 %1（%2）").arg(path, writer.errorString());
    }
    if (!file.commit())
        return QStringLiteral("无法写入 %1（%2）").arg(path, file.errorString());
    // An empty string means the write succeeded; any other text is the reason it failed.
    return {};
}

// Runs one paper tool from start to end. Exit code 2 is a usage error, 1 a failure to read, work
// on or write the picture, 0 success.
int runPaperTool(const QString& command, const QStringList& args, QTextStream& out, QTextStream& err,
                 const PaperWork& work) {
    const QString said = QStringLiteral("quirectl %1: ").arg(command);
    if (args.size() != 2) {
        err << "用法：quirectl " << command << " IN OUT\n";
        return 2;
    }
    const QString& in = args[0];
    // Named with an underscore because out is the output stream.
    const QString& out_ = args[1];
    // Tested before anything is read, so IN is never opened for writing.
    if (sameFile(in, out_)) {
        err << said << "OUT 不能是 IN 本身：原图不会被改写，请给新图片另起一个文件名\n";
        return 2;
    }
    QString why;
    const std::optional<QImage> picture = readPicture(in, why);
    if (!picture) {
        err << said << why << '\n';
        return 1;
    }
    Made made;
    try {
        // The tool may refuse the picture by throwing PaperTools::Refused; its message is shown
        // and nothing is written.
        made = work(*picture);
    } catch (const PaperTools::Refused& refused) {
        err << said << QString::fromUtf8(refused.what()) << '\n';
        return 1;
    }
    why = writePicture(made.picture, out_);
    if (!why.isEmpty()) {
        err << said << why << '\n';
        return 1;
    }
    out << made.said << in << " -> " << out_ << " (" << made.picture.width() << " × " << made.picture.height()
        << ")\n";
    return 0;
}

int straighten(const QStringList& args, QTextStream& out, QTextStream& err) {
    return runPaperTool(QStringLiteral("straighten"), args, out, err, [](const QImage& photo) {
        const PaperTools::Straightened straightened = PaperTools::straightenFound(photo);
        // A page equal to the photo means no sheet was found, and the picture is written out
        // unchanged.
        if (straightened.page == photo)
            return Made{straightened.page, QStringLiteral("没有找到纸张的四个角，图片原样写出：")};
        // Without a recognised paper name the proportions came from the perspective estimate.
        const QString paper = straightened.paperName.isEmpty()
                                  ? QStringLiteral("按透视估计比例")
                                  : straightened.paperName + QStringLiteral(" 纸");
        return Made{straightened.page, QStringLiteral("已拉直页面（%1）：").arg(paper)};
    });
}

int removeInk(const QStringList& args, QTextStream& out, QTextStream& err) {
    return runPaperTool(QStringLiteral("remove-ink"), args, out, err, [](const QImage& picture) {
        const QList<InkColour> colours = InkColours::defaults();
        QStringList names;
        // Names every default ink colour, joined with "、" in the line printed on success.
        for (InkColour colour : colours)
            names << InkColours::caption(colour);
        return Made{PaperTools::removeInk(picture, colours),
                    QStringLiteral("已去除%1笔迹：").arg(names.join(QStringLiteral("、")))};
    });
}

// Both registrations are made when the program starts, like the other commands.
const CliCommand::Registration straightenRegistration(
    {QStringLiteral("straighten"), QStringLiteral("IN OUT"),
     QStringLiteral(
         "拉直页面: the sheet in a photo warped to its own proportions, desk cropped, shadow evened "
         "out; a picture with no sheet (a scan) is written as it is"),
     straighten});
const CliCommand::Registration removeInkRegistration(
    {QStringLiteral("remove-ink"), QStringLiteral("IN OUT"),
     QStringLiteral(
         "去除笔迹: take red and blue pen off a colour picture, keeping the print (before bleach)"),
     removeInk});

} // namespace
