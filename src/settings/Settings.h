#pragma once

#include <QString>

// The configured external image editor; empty means the system's paint
// program. Read once at start-up, replaced when the options are confirmed.
extern QString BmpExePath;

// The settings file: the program's folder, the program file's name without
// its extension, ".ini".
QString SettingsFilePath();
