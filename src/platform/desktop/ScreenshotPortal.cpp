/*
 * Takes one full-screen picture through the Screenshot portal. PortalRequest makes the call and
 * waits for the Response. The image is then read from the local file whose URI is in the results.
 * Every failure returns a null image, with the reason prefixed into `error`.
 */
#include "platform/desktop/ScreenshotPortal.h"

#include "platform/desktop/PortalRequest.h"

#include <QImageReader>
#include <QUrl>

ScreenshotPortal::ScreenshotPortal(QDBusConnection bus) : m_bus(std::move(bus)) {}

QImage ScreenshotPortal::take(int timeoutMs, QString* error) {
    auto fail = [error](const QString& why) {
        if (error)
            *error = QStringLiteral("无法通过桌面门户截取屏幕：") + why;
        return QImage();
    };
    PortalRequest request(m_bus);
    QVariantMap options;
    options.insert(QStringLiteral("interactive"), false);
    options.insert(QStringLiteral("modal"), false);
    const PortalRequest::Answer answer =
        request.call(QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("Screenshot"),
                     {QString(), options}, timeoutMs);
    if (!answer.ok)
        return fail(answer.error);
    // An absent "uri" gives an empty URL, which is not a local file and fails below.
    const QUrl uri(answer.results.value(QStringLiteral("uri")).toString());
    if (!uri.isLocalFile())
        return fail(QStringLiteral("门户返回的不是本地文件"));
    // The file is the portal's (a desktop may keep it in the pupil's pictures): read, never remove.
    QImageReader reader(uri.toLocalFile());
    const QImage picture = reader.read();
    if (picture.isNull())
        return fail(reader.errorString());
    return picture;
}
