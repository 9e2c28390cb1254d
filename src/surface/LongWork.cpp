/*
 * Calls the work directly, with a progress callback that never stops it.
 */
#include "surface/LongWork.h"

namespace surface {

void RunHere(const LongWork& work) {
    work.run([](qint64, qint64) { return true; });
}

}  // namespace surface
