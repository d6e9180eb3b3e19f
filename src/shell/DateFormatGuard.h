#pragma once

#include <QString>

// What the date-format guard needs of the system. On this platform the program formats and parses
// every date itself as "yyyy-MM-dd", so the system layer always reports that format and the
// relaunch path is reached only through another layer (the tests give it one).
class DateFormatLayer {
public:
    virtual ~DateFormatLayer() = default;
    virtual QString GetShortDateFormat() = 0;
    virtual void SetShortDateFormat(const QString& format) = 0;
    virtual void Relaunch(const QString& executable) = 0;
};

class SystemDateFormatLayer : public DateFormatLayer {
public:
    QString GetShortDateFormat() override;
    void SetShortDateFormat(const QString& format) override;
    void Relaunch(const QString& executable) override;
};

// True when the format is exactly "yyyy-MM-dd". Otherwise sets it, starts "quiredesk" from the
// program folder again and returns false: the caller ends without creating anything.
bool EnsureShortDateFormat(DateFormatLayer& layer, const QString& appFolder);
