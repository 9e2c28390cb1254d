#pragma once

#include <QtGlobal>

// The row steps of the PNG encoder: pixels to the file's byte order, and
// the choice and application of each row's filter.
namespace pictures::png_rows {

// Pixels of 0xAARRGGBB as red, green, blue bytes (`alpha` false) or red,
// green, blue, alpha bytes (`alpha` true), `width` of them.
void PixelsToBytes(const quint32* pixels, int width, bool alpha, uchar* out);

// Filters one row of `bytes` bytes of `bpp`-byte pixels (3 or 4) against
// the row above it (`prior`, all zeros for the first row), with the filter
// whose output has the smallest sum of absolute values read as signed bytes
// (none, sub, up, average, Paeth; the first of equal sums). Writes the
// filter's number, then the filtered bytes: 1 + `bytes` bytes at `out`.
// The `bpp` bytes before `row` and before `prior` must be zero: they stand
// for the pixels left of the picture.
void FilterRow(const uchar* row, const uchar* prior, qsizetype bytes, int bpp, uchar* out);

}  // namespace pictures::png_rows
