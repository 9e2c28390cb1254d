#pragma once

#include <QLatin1String>

#include "surface/Result.h"

namespace settings {

// Whether the work pane shows its picture repeated, kept in the settings
// file (SettingsFilePath) in a section of its own, for the next start.
inline constexpr QLatin1String kViewSection("View");
inline constexpr QLatin1String kRepeatedViewKey("Repeat");
// Whether a selection drag shows its pattern as it goes (app/LiveView.h).
inline constexpr QLatin1String kLiveViewKey("Live");

// What an earlier run kept: on for "1", off for anything else or nothing.
bool ReadRepeatedView();

// Keeps the choice for the next start, writing only when it changed.
// Refused (NotWritten) when the settings file cannot be written; the choice
// then holds only for this run, which the message says.
surface::Result KeepRepeatedView(bool on);

// The same pair for the live view: off unless an earlier run kept it on.
bool ReadLiveView();
surface::Result KeepLiveView(bool on);

}  // namespace settings
