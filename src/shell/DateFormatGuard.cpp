/*
 * Lets start-up go on only when the short date format matches the program's own. Otherwise it
 * stores that format, starts the program again and returns false. The system layer here always
 * reports a match and ignores writes.
 */
#include "shell/DateFormatGuard.h"

#include "core/Consts.h"
#include "ui/ShellHelpers.h"

QString SystemDateFormatLayer::GetShortDateFormat() {
    return Consts::ShortDateFormat;
}

void SystemDateFormatLayer::SetShortDateFormat(const QString&) {}

void SystemDateFormatLayer::Relaunch(const QString& executable) {
    OpenWithShell(executable);
}

bool EnsureShortDateFormat(DateFormatLayer& layer, const QString& appFolder) {
    QString format = layer.GetShortDateFormat();
    // The system call reads into 12 characters; a longer format never compares equal.
    if (format.size() >= 12)
        format = format.left(11);
    if (format == Consts::ShortDateFormat)
        return true;
    layer.SetShortDateFormat(Consts::ShortDateFormat);
    QString folder = appFolder;
    // Adds the separator only once: "appdir" and "appdir/" both give "appdir/" before the
    // executable's name.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    layer.Relaunch(folder + Consts::ExeName);
    return false;
}
