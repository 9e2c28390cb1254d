#pragma once

#include <QIODevice>
#include <QString>

namespace pictures {

// The picture size a WebP file's first chunk claims (the canvas of an
// extended file, the frame of a simple lossy or lossless one), read without
// decoding.
struct WebpHeader {
    long long width = 0;
    long long height = 0;
    QString refusal;  // empty when the size could be read
};

inline bool IsWebpSignature(QByteArrayView head) {
    return head.size() >= 12 && head.startsWith("RIFF") && head.sliced(8, 4) == "WEBP";
}

WebpHeader CheckWebpHeader(QIODevice& file);

}  // namespace pictures
