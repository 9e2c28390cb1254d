#pragma once

#include <QLatin1String>
#include <QString>

#include "surface/Result.h"

namespace settings {

// Writes `value` under `key` of `section` in the settings file of this run;
// refused with the reason, for the user, when it cannot be written (the
// choice then holds for this run only).
surface::Result WriteSetting(QLatin1String section, QLatin1String key, const QString& value);

}  // namespace settings
