/*
 * Lists the images of an icon or cursor file, largest first, each with its sides, depth and place
 * in the file. ReadIconDirectory walks the directory, looks at the bytes each entry points to, and
 * hands the entry to the PNG check or the bitmap check, which fill it in. A bad image puts a
 * refusal on its own entry and leaves the others usable; the directory as a whole is refused only
 * when its head is wrong or no complete entry follows.
 */
#include "pictures/IconDirectory.h"

#include <algorithm>

#include "pictures/ByteFields.h"
#include "pictures/LoadMessages.h"
#include "pictures/Numbers.h"
#include "pictures/PngLayout.h"

namespace pictures {

namespace {

using namespace bytes;

constexpr qint64 kDirectoryBytes = 6;
constexpr qint64 kEntryBytes = 16;
constexpr qint64 kBitmapHeaderBytes = 40;

QString BrokenImage() { return Unreadable(QStringLiteral("ｱｲｺﾝの画像が壊れています")); }

bool IsKnownDepth(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Rows end on a 4-byte boundary: 17 pixels of 1 bit take 4 bytes, 33 take 8.
qint64 RowBytes(long long width, int bits) { return (width * bits + 31) / 32 * 4; }

// Sides and depth as the toolkit's icon reader takes them: the directory's
// sides, or the header's where the directory says 0 (256 or more).
void CheckBitmap(QIODevice& device, const QByteArray& entryBytes, qint64 fileBytes,
                 IconEntry& entry) {
    const QByteArray header = ReadAt(device, entry.offset, kBitmapHeaderBytes);
    if (header.size() < kBitmapHeaderBytes) {
        entry.refusal = BrokenImage();
        return;
    }
    const int headerBits = Le16(header, 14);
    // The image's own header decides the depth; the directory's field counts only where the header
    // says 0.
    entry.bitsPerPixel = headerBits != 0 ? headerBits : Le16(entryBytes, 6);
    entry.compression = Le32(header, 16);
    const int directoryWidth = U8(entryBytes, 0);
    const int directoryHeight = U8(entryBytes, 1);
    entry.width = directoryWidth != 0 ? directoryWidth : LeS32(header, 4);
    // The header's height counts the colour rows and the mask rows together, so 512 there means a
    // picture 256 high.
    entry.height = directoryHeight != 0 ? directoryHeight : LeS32(header, 8) / 2;
    const quint32 coloursUsed = Le32(header, 32);
    const qint64 colours =
        entry.bitsPerPixel <= 8 ? (coloursUsed != 0 ? coloursUsed : 1 << entry.bitsPerPixel) : 0;
    if (!IsKnownDepth(entry.bitsPerPixel) || colours > 256 || entry.width <= 0 ||
        entry.height <= 0) {
        entry.refusal = BrokenImage();
        return;
    }
    if (!FitsPictureLimits(entry.width, entry.height)) {
        entry.refusal = TooLarge(entry.width, entry.height);
        return;
    }
    // Header, palette, colour masks, colour rows, then the rows of the
    // transparency mask: the reader fails without every byte of them. A
    // 32-bit image carries its transparency in its alpha, and the reader
    // takes it without the mask rows.
    const qint64 masks = entry.bitsPerPixel == 16 && entry.compression == 3 ? 12 : 0;
    const qint64 maskRowBytes = entry.bitsPerPixel == 32 ? 0 : RowBytes(entry.width, 1);
    // A 16 × 16 image of 8 bits with a full palette needs 40 + 1024 + (16 + 4) * 16 = 1384 bytes;
    // at 32 bits it needs 40 + 64 * 16 = 1064.
    const qint64 needed = kBitmapHeaderBytes + colours * 4 + masks +
                          (RowBytes(entry.width, entry.bitsPerPixel) + maskRowBytes) * entry.height;
    // What counts is the space from the image's offset to the end of the file; the length the
    // directory states is not consulted here.
    if (needed > fileBytes - entry.offset)
        entry.refusal = LargerThanFile(entry.width, entry.height, fileBytes);
}

void CheckPngImage(QIODevice& device, qint64 fileBytes, IconEntry& entry) {
    const PngCheck check = CheckPng(device, entry.offset, entry.length, fileBytes);
    entry.kind = IconEntry::Kind::Png;
    entry.width = check.layout.width;
    entry.height = check.layout.height;
    // Bits for a whole pixel, such as 8 * 4 = 32, so that the sort can compare PNG images with
    // bitmaps.
    entry.bitsPerPixel = check.layout.bitDepth * check.layout.channels;
    entry.decodedBytesPerPixel = check.layout.DecodedBytesPerPixel();
    entry.refusal = check.refusal;
}

}  // namespace

IconDirectory ReadIconDirectory(QIODevice& device, qint64 fileBytes) {
    IconDirectory directory;
    const QByteArray head = ReadAt(device, 0, kDirectoryBytes);
    // Type and count stay 0 when the head is short, and the size test below comes first, so no
    // field is read from missing bytes.
    const int type = head.size() == kDirectoryBytes ? Le16(head, 2) : 0;
    const int count = head.size() == kDirectoryBytes ? Le16(head, 4) : 0;
    if (head.size() < kDirectoryBytes || Le16(head, 0) != 0 || (type != 1 && type != 2) ||
        count == 0) {
        directory.refusal = Unreadable(QStringLiteral("ｱｲｺﾝの目録が正しくありません"));
        return directory;
    }
    for (int i = 0; i < count; ++i) {
        const QByteArray entryBytes =
            ReadAt(device, kDirectoryBytes + i * kEntryBytes, kEntryBytes);
        // A directory cut short keeps the entries read so far.
        if (entryBytes.size() < kEntryBytes) break;
        IconEntry entry;
        // The position in the file's directory is kept because the sort below reorders the list.
        entry.index = i;
        entry.offset = Le32(entryBytes, 12);
        // The stated length is cut to what the file holds. It drops to zero or below when the
        // offset lies at or past the end, which the next test refuses before the length is used.
        entry.length = std::min<qint64>(Le32(entryBytes, 8), fileBytes - entry.offset);
        if (entry.offset >= fileBytes) {
            entry.refusal = BrokenImage();
        } else if (IsPngSignature(ReadAt(device, entry.offset, 8))) {
            CheckPngImage(device, fileBytes, entry);
        } else {
            CheckBitmap(device, entryBytes, fileBytes, entry);
        }
        directory.entries.append(entry);
    }
    if (directory.entries.isEmpty()) {
        directory.refusal = Unreadable(QStringLiteral("ｱｲｺﾝの目録が正しくありません"));
        return directory;
    }
    // Equal areas are ordered by depth, deepest first, and full ties keep the directory's order.
    // Refused entries are sorted along with the rest, so an entry's own refusal has to be looked
    // at even when it comes first.
    std::stable_sort(directory.entries.begin(), directory.entries.end(),
                     [](const IconEntry& a, const IconEntry& b) {
                         if (a.Area() != b.Area()) return a.Area() > b.Area();
                         return a.bitsPerPixel > b.bitsPerPixel;
                     });
    return directory;
}

}  // namespace pictures
