#pragma once

#include "core/AppError.h"

// A backup archive that cannot be written, read or trusted; the message is for the user.
class ArchiveError : public AppError {
public:
    using AppError::AppError;
};
