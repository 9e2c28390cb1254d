// One feature folder reading another's global.
#include "settings/Settings.h"
