#pragma once

#include <QString>

// The program folder with a trailing "/"; every data file name is relative to it.
QString AppPath();
void SetAppPath(const QString& folder);
