#pragma once

#include <cstdint>
#include <span>

// The pattern family: every plane symmetry group that a picture can be laid
// out in, and the kaleidoscope. A kind is one row of the table below; what it
// does to the pixels is its map (imaging/PatternMap.h).
namespace imaging {

enum class PatternKind : std::uint8_t {
    // On square pixels, exact: whole-pixel turns, mirrors, glides and shifts.
    P1,
    P2,
    Pm,
    Pg,
    Cm,
    Pmm,
    Pmg,
    Pgg,
    Cmm,
    P4,
    P4m,
    P4g,
    // Hexagonal, sampled: each pixel shows the nearest motif pixel.
    P3,
    P3m1,
    P31m,
    P6,
    P6m,
    // n mirrored wedges round the centre of a square, sampled.
    Kaleidoscope,
};

struct PatternKindInfo {
    PatternKind kind;
    // The group's symbol ("p4m"); "kaleidoscope" for the kaleidoscope.
    const char* symbol;
    // The menu caption, the symbol in brackets.
    const char16_t* caption;
    // Every pixel moved by whole-pixel moves only; otherwise sampled.
    bool exact;
    // The motif is the largest top-left square of the picture.
    bool squareMotif;
};

// Every kind, in menu order.
std::span<const PatternKindInfo> PatternKinds();
const PatternKindInfo& InfoOf(PatternKind kind);

// The kaleidoscope's number of mirrored wedges.
inline constexpr int kFewestWedges = 3;
inline constexpr int kMostWedges = 24;
inline constexpr int kDefaultWedges = 6;

}  // namespace imaging
