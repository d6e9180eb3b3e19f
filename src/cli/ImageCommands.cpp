// quirectl bleach / bold / resize: the image cleanup of the question editor on files.
#include "cli/CliCommand.h"
#include "core/TIniOptions.h"
#include "platform/imaging/ImageProcessing.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <cmath>
#include <optional>

namespace {

// Reads IN, or says why not.
std::optional<QImage> readImage(const QString& command, const QString& path, QTextStream& err) {
    // Existence is checked first, so a missing file gets a clearer message than the reader's
    // error.
    if (!QFileInfo::exists(path)) {
        err << "quirectl " << command << ": no such file: " << path << '\n';
        return std::nullopt;
    }
    QImageReader reader(path);
    // The picture is rotated or mirrored as its orientation metadata asks before it is processed.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        err << "quirectl " << command << ": cannot read image " << path << ": " << reader.errorString()
            << '\n';
        return std::nullopt;
    }
    return image;
}

int writeImage(const QString& command, const QImage& image, const QString& path, QTextStream& err) {
    // QImageWriter picks the format from OUT's suffix. It returns 1 on failure and 0 on success,
    // so the result can be used directly as the exit code.
    QImageWriter writer(path);
    if (!writer.write(image)) {
        err << "quirectl " << command << ": cannot write " << path << ": " << writer.errorString() << '\n';
        return 1;
    }
    return 0;
}

std::optional<int> parseInt(const QString& text) {
    bool ok = false;
    // Any text that is not a whole integer fails, for example "12px" or "".
    const int v = text.toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

int bleach(const QStringList& args, QTextStream& out, QTextStream& err) {
    const QString usage = QStringLiteral("usage: quirectl bleach [--win N] [--offset C] IN OUT\n");
    // The shared options go back to their defaults, so the starting window and offset are the
    // built-in values.
    IniOptions().resetToDefaults();
    int win = IniOptions().ConstPiaoBai_WinSize;
    int offset = IniOptions().ConstPiaoBai_Offset;
    QStringList files;
    // Options may stand anywhere, and every other argument is a file. Example: "in.png --win 15
    // out.png" gives the files in.png and out.png with window 15.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--win") || a == QLatin1String("--offset")) {
            // A missing value, or one that is not a whole number, exits with code 2.
            const std::optional<int> v = i + 1 < args.size() ? parseInt(args[i + 1]) : std::nullopt;
            if (!v) {
                err << "quirectl bleach: " << a << " needs a whole number\n" << usage;
                return 2;
            }
            if (a == QLatin1String("--win")) {
                // Only the window is range-checked. The offset accepts any integer.
                if (*v < 2 || *v > 4000) {
                    err << "quirectl bleach: --win must be between 2 and 4000\n";
                    return 2;
                }
                win = *v;
            } else {
                offset = *v;
            }
            // Skips the value that was just used.
            ++i;
        } else {
            files << a;
        }
    }
    // Exactly two non-option arguments are required: IN, then OUT.
    if (files.size() != 2) {
        err << usage;
        return 2;
    }
    const std::optional<QImage> image = readImage(QStringLiteral("bleach"), files[0], err);
    if (!image)
        return 1;
    const int rc =
        writeImage(QStringLiteral("bleach"), ImageProcessing::Bleach(*image, win, offset), files[1], err);
    if (rc == 0)
        out << "bleached " << files[0] << " -> " << files[1] << " (window " << win << ", offset " << offset
            << ")\n";
    return rc;
}

int bold(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.size() != 2) {
        err << "usage: quirectl bold IN OUT\n";
        return 2;
    }
    const std::optional<QImage> image = readImage(QStringLiteral("bold"), args[0], err);
    if (!image)
        return 1;
    const int rc = writeImage(QStringLiteral("bold"), ImageProcessing::BoldFont(*image), args[1], err);
    if (rc == 0)
        out << "thickened " << args[0] << " -> " << args[1] << '\n';
    return rc;
}

int resize(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.size() != 3) {
        err << "usage: quirectl resize IN OUT PERCENT\n";
        return 2;
    }
    bool ok = false;
    const double percent = args[2].toDouble(&ok);
    // Rejects text that is not a number, an infinite value or NaN, and anything outside 0 <
    // percent ≤ 1000.
    if (!ok || !std::isfinite(percent) || percent <= 0 || percent > 1000) {
        err << "quirectl resize: PERCENT must be a number above 0 and at most 1000, not \"" << args[2]
            << "\"\n";
        return 2;
    }
    const std::optional<QImage> image = readImage(QStringLiteral("resize"), args[0], err);
    if (!image)
        return 1;
    // Rounded to nearest, halves to even, as the editor's resizing does.
    const int w = std::max(1, int(std::nearbyint(image->width() * percent / 100.0)));
    // Example: 101 × 3 at 50% gives 50.5 → 50 and 1.5 → 2. std::max keeps each side at least 1
    // pixel, so a 3-pixel side at 10% gives 0.3 → 0 → 1.
    const int h = std::max(1, int(std::nearbyint(image->height() * percent / 100.0)));
    // The output size is exactly w × h, computed from the oriented input.
    const QImage result = ImageProcessing::Resample(*image, w, h, ImageProcessing::ResampleFilter::Lanczos3);
    const int rc = writeImage(QStringLiteral("resize"), result, args[1], err);
    if (rc == 0)
        out << "resized " << args[0] << " to " << w << " x " << h << " -> " << args[1] << '\n';
    return rc;
}

// Each command registers itself during static initialization.
const CliCommand::Registration bleachRegistration(
    {QStringLiteral("bleach"), QStringLiteral("[--win N] [--offset C] IN OUT"),
     QStringLiteral("bleach a picture to black and white (local mean threshold, speck removal)"), bleach});
const CliCommand::Registration boldRegistration({QStringLiteral("bold"), QStringLiteral("IN OUT"),
                                                 QStringLiteral("thicken faint strokes, keeping the size"),
                                                 bold});
const CliCommand::Registration
    resizeRegistration({QStringLiteral("resize"), QStringLiteral("IN OUT PERCENT"),
                        QStringLiteral("resample a picture by PERCENT (Lanczos-3)"), resize});

} // namespace
