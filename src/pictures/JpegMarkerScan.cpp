#include "pictures/JpegMarkerScan.h"

#include <algorithm>
#include <cstring>

#include "pictures/ByteFields.h"
#include "pictures/LoadMessages.h"

namespace pictures {

namespace {

constexpr int kEndOfData = -1;

// Reads the device forwards in large pieces, so that long runs of coded
// data are skipped with memchr rather than byte by byte.
class ByteStream {
public:
    explicit ByteStream(QIODevice& device) : device_(device) {}

    int Next() {
        if (at_ == buffer_.size() && !Fill()) return kEndOfData;
        return static_cast<uchar>(buffer_[at_++]);
    }

    bool Skip(qint64 count) {
        while (count > 0) {
            if (at_ == buffer_.size() && !Fill()) return false;
            const qint64 step = std::min<qint64>(count, buffer_.size() - at_);
            at_ += step;
            count -= step;
        }
        return true;
    }

    QByteArray Take(qint64 count) {
        QByteArray taken;
        while (count > taken.size()) {
            if (at_ == buffer_.size() && !Fill()) break;
            const qint64 step = std::min<qint64>(count - taken.size(), buffer_.size() - at_);
            taken.append(buffer_.constData() + at_, step);
            at_ += step;
        }
        return taken;
    }

    // Moves up to the next 0xFF byte, leaving it unread; returns the bytes
    // passed over. `found` is false when the data ended first.
    qint64 SkipToFF(bool& found) {
        qint64 passed = 0;
        for (;;) {
            if (at_ == buffer_.size() && !Fill()) {
                found = false;
                return passed;
            }
            const char* begin = buffer_.constData() + at_;
            const qsizetype left = buffer_.size() - at_;
            if (const void* ff = std::memchr(begin, 0xFF, left)) {
                const qsizetype step = static_cast<const char*>(ff) - begin;
                at_ += step;
                found = true;
                return passed + step;
            }
            at_ += left;
            passed += left;
        }
    }

private:
    bool Fill() {
        constexpr qint64 kPiece = 1 << 16;
        buffer_ = device_.read(kPiece);
        at_ = 0;
        return !buffer_.isEmpty();
    }

    QIODevice& device_;
    QByteArray buffer_;
    qsizetype at_ = 0;
};

bool IsRestart(int marker) { return marker >= 0xD0 && marker <= 0xD7; }

// Markers without a length field.
bool StandsAlone(int marker) { return marker == 0x01 || marker == 0xD8 || IsRestart(marker); }

// Start of frame: 0xC0 to 0xCF except DHT (C4), JPG (C8) and DAC (CC).
bool StartsFrame(int marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The marker code after the next 0xFF, fill bytes skipped; whatever stands
// between markers is passed over, as decoders do.
int NextMarker(ByteStream& in) {
    for (;;) {
        bool found = false;
        in.SkipToFF(found);
        if (!found) return kEndOfData;
        int code = in.Next();
        while (code == 0xFF) code = in.Next();
        if (code != 0x00) return code;
    }
}

// Passes over a scan's coded data (stuffed zeros and restart markers
// included), adds its length to `coded` and returns the marker that ends it.
int SkipCodedData(ByteStream& in, qint64& coded) {
    for (;;) {
        bool found = false;
        coded += in.SkipToFF(found);
        if (!found) return kEndOfData;
        int code = in.Next();
        while (code == 0xFF) code = in.Next();
        if (code == 0x00 || IsRestart(code)) {
            coded += 2;
            continue;
        }
        return code;
    }
}

long long CeilDiv(long long a, long long b) { return (a + b - 1) / b; }

void ReadFrame(int marker, const QByteArray& segment, JpegLayout& layout) {
    if (segment.size() < 6) return;
    const int count = bytes::U8(segment, 5);
    if (segment.size() < 6 + 3 * count) return;
    layout.frameMarker = marker;
    layout.precision = bytes::U8(segment, 0);
    layout.height = bytes::Be16(segment, 1);
    layout.width = bytes::Be16(segment, 3);
    layout.huffman = marker == 0xC0 || marker == 0xC1 || marker == 0xC2;
    int maxH = 0, maxV = 0;
    for (int i = 0; i < count; ++i) {
        const int sampling = bytes::U8(segment, 6 + 3 * i + 1);
        maxH = std::max(maxH, sampling >> 4);
        maxV = std::max(maxV, sampling & 0x0F);
    }
    for (int i = 0; i < count; ++i) {
        const int id = bytes::U8(segment, 6 + 3 * i);
        const int sampling = bytes::U8(segment, 6 + 3 * i + 1);
        const int h = sampling >> 4, v = sampling & 0x0F;
        qint64 blocks = 0;
        if (h > 0 && v > 0) {  // else a frame the decoder refuses anyway
            blocks = CeilDiv(CeilDiv(layout.width * h, maxH), 8) *
                     CeilDiv(CeilDiv(layout.height * v, maxV), 8);
        }
        layout.components.append({id, blocks});
    }
}

// The blocks of the components a scan header names.
qint64 BlocksOfScan(const QByteArray& header, const JpegLayout& layout) {
    if (header.isEmpty()) return 0;
    const int count = bytes::U8(header, 0);
    qint64 blocks = 0;
    for (int i = 0; i < count && 1 + 2 * i < header.size(); ++i) {
        const int id = bytes::U8(header, 1 + 2 * i);
        for (const JpegLayout::Component& c : layout.components) {
            if (c.id == id) blocks += c.blocks;
        }
    }
    return blocks;
}

}  // namespace

qint64 JpegLayout::Blocks() const {
    qint64 blocks = 0;
    for (const Component& c : components) blocks += c.blocks;
    return blocks;
}

JpegLayout ScanJpegMarkers(QIODevice& device) {
    JpegLayout layout;
    ByteStream in(device);
    if (in.Next() != 0xFF || in.Next() != 0xD8) return layout;
    int marker = NextMarker(in);
    while (marker != kEndOfData && marker != 0xD9) {
        if (StandsAlone(marker)) {
            marker = NextMarker(in);
            continue;
        }
        const int high = in.Next();
        const int low = in.Next();
        if (low == kEndOfData) break;
        const qint64 payload = ((high << 8) | low) - 2;
        if (payload < 0) break;
        if (marker == 0xDA) {
            layout.blockPasses += BlocksOfScan(in.Take(payload), layout);
            if (++layout.scans > kMaxJpegScans ||
                layout.blockPasses > kMaxJpegPassesPerBlock * layout.Blocks()) {
                layout.tooManyScans = true;
                break;
            }
            marker = SkipCodedData(in, layout.codedBytes);
            continue;
        }
        if (StartsFrame(marker) && ++layout.frames == 1) {
            ReadFrame(marker, in.Take(payload), layout);
        } else if (marker == 0xE1 && layout.exif.isNull()) {
            // Other APP1 segments (an XMP packet, say) may come first.
            const QByteArray segment = in.Take(payload);
            if (segment.startsWith(QByteArrayView("Exif\0\0", 6))) layout.exif = segment.mid(6);
        } else if (!in.Skip(payload)) {
            break;
        }
        marker = NextMarker(in);
    }
    return layout;
}

namespace {

// The decoder reads the sequential and progressive processes at 8 bits a
// sample, Huffman or arithmetic coded; it has no lossless or hierarchical
// decoding (the differential and lossless frame markers).
QString FrameRefusal(const JpegLayout& layout) {
    const int marker = layout.frameMarker;
    if (marker == 0xC3 || marker == 0xCB || marker == 0xC7 || marker == 0xCF)
        return Unreadable(QStringLiteral("ﾛｽﾚｽ JPEG には対応していません"));
    if (marker == 0xC5 || marker == 0xC6 || marker == 0xCD || marker == 0xCE)
        return Unreadable(QStringLiteral("階層型 JPEG には対応していません"));
    if (layout.frames > 1) return Unreadable(QStringLiteral("JPEG のﾌﾚｰﾑ見出しが複数あります"));
    if (layout.frames == 1 && layout.precision != 8)
        return Unreadable(
            QStringLiteral("%1 ﾋﾞｯﾄ精度の JPEG には対応していません").arg(layout.precision));
    return {};
}

}  // namespace

QString JpegRefusal(const JpegLayout& layout, qint64 fileBytes) {
    if (QString refused = FrameRefusal(layout); !refused.isEmpty()) return refused;
    if (layout.tooManyScans)
        return Unreadable(
            QStringLiteral(
                "JPEG のｽｷｬﾝが多すぎます: ｽｷｬﾝは%1まで、同じ画素を読み直すのは%2回までです")
                .arg(kMaxJpegScans)
                .arg(kMaxJpegPassesPerBlock));
    if (layout.blockPasses >
        kFreeJpegPassesPerBlock * layout.Blocks() + kJpegPassesPerCodedByte * layout.codedBytes)
        return Unreadable(
            QStringLiteral("JPEG のｽｷｬﾝがﾃﾞｰﾀの量に比べて多すぎます: 同じ画素を%1回読み直します")
                .arg(layout.Blocks() > 0 ? layout.blockPasses / layout.Blocks() : 0));
    if (layout.huffman && layout.width > 0 && layout.height > 0 &&
        layout.codedBytes * 8 < layout.MinimumCodedBits())
        return LargerThanFile(layout.width, layout.height, fileBytes);
    return {};
}

}  // namespace pictures
