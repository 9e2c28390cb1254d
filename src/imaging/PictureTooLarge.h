#pragma once

#include <QString>

#include "surface/Result.h"

namespace mdlBitmap {

// What the user is told when a mirror, tile or geometry command cannot be
// carried out: the same words whether the result would exceed the picture
// limits or its memory is not there.
inline constexpr char16_t kPictureTooLarge[] = u"画像が大きすぎるため処理できません";

// reason: Refusal::TooLarge or Refusal::NoMemory.
inline surface::Result RefusedAsTooLarge(surface::Refusal reason) {
    return surface::Result::Refused(reason, QString::fromUtf16(kPictureTooLarge));
}

}  // namespace mdlBitmap
