#pragma once

#include <QSize>

#include <cstdint>
#include <vector>

#include "imaging/PatternMap.h"

// How each kind cuts its cell into regions: the square-lattice kinds in
// ExactPatterns.cpp, the hexagonal ones and the kaleidoscope in
// SampledPatterns.cpp.
namespace imaging::regions {

using Region = PatternMap::Region;
using Side = PatternMap::Side;
using Move = PatternMap::Move;

// Fraction bits of a move's coordinates.
inline constexpr int kFractionBits = 32;
inline constexpr std::int64_t kOne = std::int64_t(1) << kFractionBits;

struct Cut {
    QSize cell;
    std::vector<Region> regions;
};

// `motif` has both sides >= 1.
Cut ExactCut(PatternKind kind, QSize motif);
Cut SampledCut(PatternKind kind, QSize motif, int wedges);

}  // namespace imaging::regions
