#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QtEndian>

// Fixed-size fields of file headers. Callers check that the bytes are there.
namespace pictures::bytes {

inline quint16 Le16(QByteArrayView b, qsizetype at) {
    return qFromLittleEndian<quint16>(b.data() + at);
}
inline quint32 Le32(QByteArrayView b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.data() + at);
}
inline qint32 LeS32(QByteArrayView b, qsizetype at) {
    return qFromLittleEndian<qint32>(b.data() + at);
}
inline quint64 Le64(QByteArrayView b, qsizetype at) {
    return qFromLittleEndian<quint64>(b.data() + at);
}
inline quint16 Be16(QByteArrayView b, qsizetype at) {
    return qFromBigEndian<quint16>(b.data() + at);
}
inline quint32 Be32(QByteArrayView b, qsizetype at) {
    return qFromBigEndian<quint32>(b.data() + at);
}
inline quint64 Be64(QByteArrayView b, qsizetype at) {
    return qFromBigEndian<quint64>(b.data() + at);
}
inline quint8 U8(QByteArrayView b, qsizetype at) { return static_cast<quint8>(b[at]); }

// Up to `length` bytes of `device` from `position`; fewer where it ends.
inline QByteArray ReadAt(QIODevice& device, qint64 position, qint64 length) {
    if (position < 0 || length <= 0 || !device.seek(position)) return {};
    return device.read(length);
}

}  // namespace pictures::bytes
