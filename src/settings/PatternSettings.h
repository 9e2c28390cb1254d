#pragma once

#include <QLatin1String>

#include "surface/Result.h"

namespace settings {

// The kaleidoscope's number of wedges, kept in the settings file
// (SettingsFilePath) in a section of its own, for the next start.
inline constexpr QLatin1String kPatternSection("Pattern");
inline constexpr QLatin1String kWedgesKey("Wedges");

// What an earlier run kept; `fallback` when nothing or no whole number was.
int ReadPatternWedges(int fallback);

// Keeps the number for the next start, writing only when it changed.
// Refused (NotWritten) when the settings file cannot be written; the number
// then holds only for this run, which the message says.
surface::Result KeepPatternWedges(int wedges);

}  // namespace settings
