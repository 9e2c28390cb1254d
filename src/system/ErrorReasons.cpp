/*
 * Turns an image reader's or writer's error code, a file's error text or an errno into a short
 * Japanese reason. The image functions choose by code, while FileErrorReason tries the text first,
 * since one file error code can cover several system causes. A single table serves both the text
 * and the errno lookup, so a cause is worded alike either way. What nothing matches comes back as
 * the toolkit's or the system's own text.
 */
#include "system/ErrorReasons.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <optional>

namespace sys {

namespace {

QString NoPermission() { return QStringLiteral("ｱｸｾｽが許可されていません"); }
QString NamesAFolder() { return QStringLiteral("同じ名前のﾌｫﾙﾀﾞがあります"); }

struct SystemReason {
    int error;
    // The toolkit words these few itself, in English, whatever the system's
    // language; the others are the system's own text.
    const char* toolkitWords;
    const char16_t* japanese;
};

constexpr SystemReason kSystemReasons[] = {
    {ENOENT, "No such file or directory", u"ﾌｧｲﾙまたはﾌｫﾙﾀﾞが見つかりません"},
    {EACCES, "Permission denied", u"ｱｸｾｽが許可されていません"},
    {EPERM, nullptr, u"ｱｸｾｽが許可されていません"},
    {EROFS, nullptr, u"読み取り専用のﾃﾞｨｽｸです"},
    {ENOSPC, "No space left on device", u"ﾃﾞｨｽｸの空きが足りません"},
    {EDQUOT, nullptr, u"ﾃﾞｨｽｸの使用量の上限を超えています"},
    {EFBIG, nullptr, u"ﾌｧｲﾙが大きすぎます"},
    {EIO, nullptr, u"ﾃﾞｨｽｸの読み書きに失敗しました"},
    {ENAMETOOLONG, nullptr, u"ﾌｧｲﾙ名が長すぎます"},
    {EISDIR, nullptr, u"同じ名前のﾌｫﾙﾀﾞがあります"},
    {ENOTDIR, nullptr, u"ﾌｫﾙﾀﾞではないものがﾊﾟｽの途中にあります"},
    {EEXIST, nullptr, u"同じ名前のものが既にあります"},
    {ENOMEM, nullptr, u"ﾒﾓﾘが足りません"},
};

QString SystemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Compares whole strings, so the caller trims first. With strerror in another language, "No space
// left on device" still matches the ENOSPC row through toolkitWords; a row with nullptr there
// matches by strerror alone.
std::optional<QString> KnownSystemText(const QString& text) {
    for (const SystemReason& reason : kSystemReasons) {
        if ((reason.toolkitWords && text == QLatin1String(reason.toolkitWords)) ||
            text == SystemText(reason.error))
            return QString::fromUtf16(reason.japanese);
    }
    return std::nullopt;
}

// The safe writer's own texts, in whatever language the toolkit speaks.
std::optional<QString> KnownSaveFileText(const QString& text) {
    if (text == QSaveFile::tr("Filename refers to a directory")) return NamesAFolder();
    // No arg() here: the translated text keeps its %1, and the parts around it are compared with a
    // message that holds a real file name.
    const QString notWritable = QSaveFile::tr("Existing file %1 is not writable");
    const qsizetype at = notWritable.indexOf(QStringLiteral("%1"));
    if (at >= 0) {
        const QString before = notWritable.left(at);
        const QString after = notWritable.mid(at + 2);
        // Strictly longer, so the two parts cannot overlap and the name has at least one
        // character. In English they are 14 and 16 characters, so a match needs 31 or more.
        if (text.size() > before.size() + after.size() && text.startsWith(before) &&
            text.endsWith(after))
            return QStringLiteral("ﾌｧｲﾙへの書き込みが許可されていません");
    }
    return std::nullopt;
}

}  // namespace

QString ImageReadReason(QImageReader::ImageReaderError error, const QString& toolkitText,
                        bool reachedEnd) {
    switch (error) {
        case QImageReader::FileNotFoundError:
            return QStringLiteral("ﾌｧｲﾙが見つかりません");
        case QImageReader::DeviceError:
            return QStringLiteral("ﾌｧｲﾙを読み取れません");
        case QImageReader::UnsupportedFormatError:
            return QStringLiteral("対応していない画像形式です");
        case QImageReader::InvalidDataError:
            return reachedEnd ? QStringLiteral("画像のﾃﾞｰﾀが途中で終わっています")
                              : QStringLiteral("画像のﾃﾞｰﾀが壊れています");
        case QImageReader::UnknownError:
            break;
    }
    return toolkitText;
}

QString ImageWriteReason(QImageWriter::ImageWriterError error, const QString& toolkitText) {
    switch (error) {
        case QImageWriter::DeviceError:
            return QStringLiteral("ﾌｧｲﾙに書き込めません");
        case QImageWriter::UnsupportedFormatError:
            return QStringLiteral("対応していない画像形式です");
        case QImageWriter::InvalidImageError:
            return QStringLiteral("この画像は保存できません");
        case QImageWriter::UnknownError:
            break;
    }
    return toolkitText;
}

QString FileErrorReason(QFileDevice::FileError error, const QString& toolkitText) {
    const QString text = toolkitText.trimmed();
    if (const auto known = KnownSystemText(text)) return *known;
    if (const auto known = KnownSaveFileText(text)) return *known;
    // Comes after the texts because it is coarser: a read-only disk reported under this code keeps
    // its own wording if its text was recognised.
    if (error == QFileDevice::PermissionsError) return NoPermission();
    return toolkitText;
}

QString ErrnoReason(int error) {
    for (const SystemReason& reason : kSystemReasons)
        if (reason.error == error) return QString::fromUtf16(reason.japanese);
    // Numbers outside the table get strerror's text, in the language of the current locale.
    return SystemText(error);
}

}  // namespace sys
