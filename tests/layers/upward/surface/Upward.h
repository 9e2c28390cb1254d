#pragma once

// The platform layer reaching up into the window.
#include "app/frmMain.h"
