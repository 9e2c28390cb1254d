#pragma once

// A system service that knows the picture formats above it.
#include "pictures/PictureFile.h"
