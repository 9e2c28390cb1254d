#include "settings/mdlIni.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <vector>

#include "system/CheckedFileWrite.h"

namespace mdlIni {

namespace {

// The value comes back through a 256-byte buffer that ends in a NUL.
constexpr qsizetype kMaxValueBytes = 255;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

enum class LineKind { Blank, Comment, Section, Key, Other };

// One line of the file as byte offsets into it, so that a write can copy
// every line it does not change exactly as it was.
struct IniLine {
    qsizetype contentEnd = 0;  // first byte of its line ending (or the file's end)
    qsizetype end = 0;         // first byte after its line ending
    LineKind kind = LineKind::Other;
    QByteArray name;           // section or key name, blanks dropped
    QByteArray value;          // key value, blanks dropped
    qsizetype valueBegin = 0;  // where the value starts after "=" and blanks
};

QByteArray Trimmed(const char* first, const char* last) {
    while (first < last && IsBlank(*first)) ++first;
    while (last > first && IsBlank(last[-1])) --last;
    return QByteArray(first, last - first);
}

void Classify(const QByteArray& bytes, IniLine& line, qsizetype contentBegin) {
    const char* first = bytes.constData() + contentBegin;
    const char* last = bytes.constData() + line.contentEnd;
    while (first < last && IsBlank(*first)) ++first;
    if (first == last) {
        line.kind = LineKind::Blank;
        return;
    }
    if (*first == ';') {
        line.kind = LineKind::Comment;
        return;
    }
    if (*first == '[') {
        // The name runs to the last "]" of the line; without one the line is
        // not a section header.
        const char* close = last;
        while (close > first + 1 && close[-1] != ']') --close;
        if (close > first + 1) {
            line.kind = LineKind::Section;
            line.name = QByteArray(first + 1, (close - 1) - (first + 1));
            return;
        }
    }
    for (const char* p = first; p < last; ++p) {
        if (*p != '=') continue;
        line.kind = LineKind::Key;
        line.name = Trimmed(first, p);
        line.value = Trimmed(p + 1, last);
        const char* valueBegin = p + 1;
        while (valueBegin < last && IsBlank(*valueBegin)) ++valueBegin;
        line.valueBegin = valueBegin - bytes.constData();
        return;
    }
    line.kind = LineKind::Other;
}

// A byte-order mark written by a text editor is not part of the first line.
qsizetype ByteOrderMarkSize(const QByteArray& bytes) {
    return bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}

// The line that starts at `begin`.
IniLine LineAt(const QByteArray& bytes, qsizetype begin, qsizetype bomSize) {
    IniLine line;
    const qsizetype newline = bytes.indexOf('\n', begin);
    if (newline < 0) {
        line.contentEnd = line.end = bytes.size();
    } else {
        line.end = newline + 1;
        line.contentEnd = (newline > begin && bytes[newline - 1] == '\r') ? newline - 1 : newline;
    }
    Classify(bytes, line, begin == 0 ? bomSize : begin);
    return line;
}

std::vector<IniLine> ParseLines(const QByteArray& bytes) {
    std::vector<IniLine> lines;
    const qsizetype bomSize = ByteOrderMarkSize(bytes);
    qsizetype begin = 0;
    while (begin < bytes.size()) {
        lines.push_back(LineAt(bytes, begin, bomSize));
        begin = lines.back().end;
    }
    return lines;
}

bool NameMatches(const QByteArray& name, const QString& wanted) {
    return QString::fromUtf8(name).compare(wanted, Qt::CaseInsensitive) == 0;
}

std::optional<std::size_t> FindSection(const std::vector<IniLine>& lines, const QString& section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == LineKind::Section && NameMatches(lines[i].name, section)) return i;
    }
    return std::nullopt;
}

// The key's line within the section that starts at `sectionLine`. Only the
// first section of that name is searched, and the first line of the key wins.
std::optional<std::size_t> FindKey(const std::vector<IniLine>& lines, std::size_t sectionLine,
                                   const QString& key) {
    for (std::size_t i = sectionLine + 1; i < lines.size(); ++i) {
        if (lines[i].kind == LineKind::Section) break;
        if (lines[i].kind == LineKind::Key && NameMatches(lines[i].name, key)) return i;
    }
    return std::nullopt;
}

QByteArray WithoutEnclosingQuotes(const QByteArray& value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.mid(1, value.size() - 2);
    }
    return value;
}

QString CutToReadLimit(const QByteArray& utf8) {
    if (utf8.size() <= kMaxValueBytes) return QString::fromUtf8(utf8);
    qsizetype size = kMaxValueBytes;
    // Back off to the first byte of a character the limit would split.
    while (size > 0 && (static_cast<unsigned char>(utf8[size]) & 0xC0) == 0x80) --size;
    return QString::fromUtf8(utf8.constData(), size);
}

// A settings file holds a few short lines. A file larger than this is no
// settings file (a wrong file in its place, or one grown without end): it
// counts as missing, so that it cannot hold up the start, and it is not
// rewritten, since what it holds is not known.
constexpr qint64 kMaxSettingsFileBytes = 1 << 20;

// Folders, devices, unreadable files and files beyond the bound count as
// missing.
std::optional<QByteArray> ReadRegularFile(const QString& file) {
    if (file.isEmpty() || !QFileInfo(file).isFile()) return std::nullopt;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = in.read(kMaxSettingsFileBytes + 1);
    if (in.error() != QFileDevice::NoError || bytes.size() > kMaxSettingsFileBytes)
        return std::nullopt;
    return bytes;
}

// The value of `key` in the first section named `section`, found line by
// line without keeping the lines.
std::optional<QByteArray> FindValue(const QByteArray& bytes, const QString& section,
                                    const QString& key) {
    const qsizetype bomSize = ByteOrderMarkSize(bytes);
    bool inSection = false;
    for (qsizetype begin = 0; begin < bytes.size();) {
        const IniLine line = LineAt(bytes, begin, bomSize);
        if (line.kind == LineKind::Section) {
            if (inSection) return std::nullopt;  // only the first section of that name counts
            inSection = NameMatches(line.name, section);
        } else if (inSection && line.kind == LineKind::Key && NameMatches(line.name, key)) {
            return line.value;
        }
        begin = line.end;
    }
    return std::nullopt;
}

// A file that nobody may write to is read-only, also for a user (root) whom
// the system would let write it anyway.
bool IsReadOnly(const QFileInfo& info) {
    const auto anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return !(info.permissions() & anyWrite) || !info.isWritable();
}

QByteArray LineEndingOf(const QByteArray& bytes) {
    const qsizetype newline = bytes.indexOf('\n');
    if (newline > 0 && bytes[newline - 1] == '\r') return QByteArrayLiteral("\r\n");
    return QByteArrayLiteral("\n");
}

bool HoldsLineBreakOrNul(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
           text.contains(QChar(u'\0'));
}

QByteArray WithValue(const QByteArray& bytes, const QString& section, const QString& key,
                     const QString& text) {
    const std::vector<IniLine> lines = ParseLines(bytes);
    const QByteArray newline = LineEndingOf(bytes);
    const QByteArray entry = key.toUtf8() + '=' + text.toUtf8();

    const std::optional<std::size_t> sectionLine = FindSection(lines, section);
    if (!sectionLine) {
        QByteArray result = bytes;
        if (!result.isEmpty() && !result.endsWith('\n')) result += newline;
        result += '[' + section.toUtf8() + ']' + newline + entry + newline;
        return result;
    }

    if (const std::optional<std::size_t> keyLine = FindKey(lines, *sectionLine, key)) {
        const IniLine& line = lines[*keyLine];
        return bytes.left(line.valueBegin) + text.toUtf8() + bytes.mid(line.contentEnd);
    }

    // After the section's last line that says something, so blank lines and
    // comments that lead into the next section stay in front of it.
    std::size_t last = *sectionLine;
    for (std::size_t i = *sectionLine + 1; i < lines.size(); ++i) {
        if (lines[i].kind == LineKind::Section) break;
        if (lines[i].kind != LineKind::Blank && lines[i].kind != LineKind::Comment) last = i;
    }
    const IniLine& after = lines[last];
    if (after.end == after.contentEnd) {
        // The file's last line, without a line ending: keep it without one.
        return bytes.left(after.end) + newline + entry + bytes.mid(after.end);
    }
    return bytes.left(after.end) + entry + newline + bytes.mid(after.end);
}

}  // namespace

QString ReadIniString(const QString& file, const QString& section, const QString& key,
                      const QString& defaultText) {
    const QString fallback = CutToReadLimit(defaultText.toUtf8());
    const std::optional<QByteArray> bytes = ReadRegularFile(file);
    if (!bytes) return fallback;
    const std::optional<QByteArray> value = FindValue(*bytes, section, key);
    if (!value) return fallback;
    return CutToReadLimit(WithoutEnclosingQuotes(*value));
}

std::int32_t WriteIniString(const QString& file, const QString& section, const QString& key,
                            const QString& text, QString* reason) {
    const auto refuse = [reason](const QString& why) {
        if (reason) *reason = why;
        return 0;
    };
    if (file.isEmpty()) return refuse(QStringLiteral("ﾌｧｲﾙ名がありません"));
    if (HoldsLineBreakOrNul(section) || HoldsLineBreakOrNul(key) || HoldsLineBreakOrNul(text))
        return refuse(QStringLiteral("改行を含む値は書き込めません"));
    const QFileInfo info(file);
    QByteArray bytes;
    if (info.exists() || info.isSymLink()) {
        // What is there must be kept, so it must be a file we can read whole.
        if (!info.isFile()) return refuse(QStringLiteral("通常のﾌｧｲﾙではありません"));
        if (IsReadOnly(info)) return refuse(QStringLiteral("読み取り専用のﾌｧｲﾙです"));
        std::optional<QByteArray> old = ReadRegularFile(file);
        if (!old) return refuse(QStringLiteral("今のﾌｧｲﾙを読み込めません"));
        bytes = std::move(*old);
    }
    const QByteArray updated = WithValue(bytes, section, key, text);

    // The new content replaces the file only once every byte of it is on disk.
    const sys::WriteResult written = sys::CheckedFileWrite(file, updated);
    if (!written.ok()) return refuse(written.reason);
    return 1;
}

}  // namespace mdlIni
