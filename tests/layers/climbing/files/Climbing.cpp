// A path that leaves its folder hides where it points.
#include "../app/frmMain.h"
