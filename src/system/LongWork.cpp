/*
 * Runs work synchronously, with a progress callback that always answers true.
 */
#include "system/LongWork.h"

namespace sys {

void RunHere(const LongWork& work) {
    work.run([](qint64, qint64) { return true; });
}

}  // namespace sys
