#pragma once

#include <QByteArrayView>
#include <QIODevice>
#include <QString>

namespace pictures {

// A TGA file has no signature; its 18-byte header is taken for one when
// every field holds a value the format defines.
inline constexpr qint64 kTgaHeaderBytes = 18;
bool LooksLikeTga(QByteArrayView head, qint64 fileBytes);

// What a TGA header claims, and whether the toolkit's reader reads it.
struct TgaHeader {
    long long width = 0;
    long long height = 0;
    // Uncompressed, and its pixels need more bytes than the whole file has.
    bool largerThanFile = false;
    // Empty when the toolkit's reader takes the file: uncompressed true
    // colour of 24 or 32 bits in the TGA 2.0 form (with its footer),
    // at most 8192 × 8192 pixels; else why not, for the user.
    QString refusal;
};

TgaHeader CheckTgaHeader(QIODevice& file, qint64 fileBytes);

}  // namespace pictures
