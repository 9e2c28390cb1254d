#include "system/MemoryRoom.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace sys {

namespace {

// cgroup v1 writes "no limit" as the largest page count in bytes.
constexpr qint64 kNoLimitFrom = qint64(1) << 62;
// Kept free for what the program takes besides its pictures: the toolkit,
// the decoders' own buffers, thread stacks.
constexpr qint64 kLargestReserve = qint64(64) << 20;

std::mutex rootGuard;
QString testRoot;

QByteArray Contents(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

std::optional<qint64> Number(const QByteArray& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 0) return std::nullopt;
    return value;
}

// A key's value in a memory.stat file ("key value" lines).
qint64 StatValue(const QByteArray& stat, const QByteArray& key) {
    for (const QByteArray& line : stat.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 2 && fields[0] == key) return Number(fields[1]).value_or(0);
    }
    return 0;
}

// Mount points in mountinfo write blanks and a few other characters as
// octal escapes ("\040").
QString Unescaped(const QByteArray& field) {
    QByteArray plain;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                plain += char(code);
                i += 3;
                continue;
            }
        }
        plain += field[i];
    }
    return QFile::decodeName(plain);
}

struct Mount {
    QString root;   // the folder of the cgroup file system mounted
    QString point;  // where it is mounted
};

// The cgroup2 mount, or the v1 mount of the memory controller.
std::optional<Mount> FindMount(const QByteArray& mountinfo, bool v2) {
    for (const QByteArray& line : mountinfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (dash < 6 || dash + 3 > fields.size()) continue;
        const QByteArray& type = fields[dash + 1];
        if (v2 ? type != "cgroup2"
               : type != "cgroup" || !fields.value(dash + 3).split(',').contains("memory"))
            continue;
        return Mount{Unescaped(fields[3]), Unescaped(fields[4])};
    }
    return std::nullopt;
}

// The process's group path in the hierarchy of v2 ("0::/path") or of the
// v1 memory controller ("4:memory:/path").
std::optional<QString> GroupPath(const QByteArray& cgroups, bool v2) {
    for (const QByteArray& line : cgroups.split('\n')) {
        const qsizetype first = line.indexOf(':');
        const qsizetype second = line.indexOf(':', first + 1);
        if (first < 0 || second < 0) continue;
        const QByteArray controllers = line.mid(first + 1, second - first - 1);
        const bool wanted = v2 ? line.left(first) == "0" && controllers.isEmpty()
                               : controllers.split(',').contains("memory");
        if (wanted) return QFile::decodeName(line.mid(second + 1));
    }
    return std::nullopt;
}

struct Files {
    const char* limit;
    const char* usage;
    const char* inactiveFile;  // the key in memory.stat
};
constexpr Files kV2{"memory.max", "memory.current", "inactive_file"};
constexpr Files kV1{"memory.limit_in_bytes", "memory.usage_in_bytes", "total_inactive_file"};

// A group's folder and the version of its files.
struct GroupFolder {
    QString path;
    bool v2 = true;
};

// The folders of the process's group and of those above it, up to the top
// of the mount, in the hierarchy of v2 or of the v1 memory controller.
void AddGroupFolders(const QString& root, const QByteArray& cgroups, const QByteArray& mountinfo,
                     bool v2, std::vector<GroupFolder>& folders) {
    const std::optional<QString> group = GroupPath(cgroups, v2);
    const std::optional<Mount> mount = FindMount(mountinfo, v2);
    if (!group || !mount) return;
    QString below = *group;
    if (mount->root != QStringLiteral("/")) {
        if (below != mount->root && !below.startsWith(mount->root + u'/')) return;
        below = below.mid(mount->root.size());
    }
    const QString top = QDir::cleanPath(root + u'/' + mount->point);
    QString folder = QDir::cleanPath(top + u'/' + below);
    while (true) {
        folders.push_back({folder, v2});
        if (folder.size() <= top.size() || !folder.startsWith(top)) break;
        folder = QDir::cleanPath(folder + QStringLiteral("/.."));
    }
}

std::vector<GroupFolder> GroupFolders(const QString& root) {
    const QByteArray cgroups = Contents(root + QStringLiteral("/proc/self/cgroup"));
    const QByteArray mountinfo = Contents(root + QStringLiteral("/proc/self/mountinfo"));
    std::vector<GroupFolder> folders;
    for (const bool v2 : {true, false}) AddGroupFolders(root, cgroups, mountinfo, v2, folders);
    return folders;
}

// The group with the least room among `folders`, of those with a limit.
std::optional<CgroupMemory> Tightest(const std::vector<GroupFolder>& folders) {
    std::optional<CgroupMemory> tightest;
    for (const GroupFolder& folder : folders) {
        const Files& files = folder.v2 ? kV2 : kV1;
        const std::optional<qint64> limit =
            Number(Contents(folder.path + u'/' + QLatin1String(files.limit)));
        if (!limit || *limit >= kNoLimitFrom) continue;
        const qint64 usage =
            Number(Contents(folder.path + u'/' + QLatin1String(files.usage))).value_or(0);
        const qint64 cache = StatValue(Contents(folder.path + QStringLiteral("/memory.stat")),
                                       QByteArray(files.inactiveFile));
        const CgroupMemory here{*limit, std::max<qint64>(0, usage - cache)};
        if (!tightest || here.Room() < tightest->Room()) tightest = here;
    }
    return tightest;
}

qint64 PhysicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return qint64(pages) * qint64(pageSize);
}

}  // namespace

std::optional<CgroupMemory> ReadCgroupMemory(const QString& root) {
    return Tightest(GroupFolders(root));
}

std::optional<CgroupMemory> ProcessCgroupMemory() {
    // Where the groups are is looked up once (a process stays in its group);
    // their use is read afresh each time.
    static std::mutex cacheGuard;
    static QString cachedRoot;
    static std::vector<GroupFolder> cachedFolders;
    QString root;
    {
        const std::lock_guard lock(rootGuard);
        root = testRoot.isEmpty() ? QStringLiteral("/") : testRoot;
    }
    std::vector<GroupFolder> folders;
    {
        const std::lock_guard lock(cacheGuard);
        if (cachedRoot != root) {
            cachedFolders = GroupFolders(root);
            cachedRoot = root;
        }
        folders = cachedFolders;
    }
    return Tightest(folders);
}

qint64 UsableMemory() {
    const qint64 physical = PhysicalMemory();
    const std::optional<CgroupMemory> group = ProcessCgroupMemory();
    if (!group) return physical;
    return physical > 0 ? std::min(physical, group->Room()) : group->Room();
}

bool MemoryAllows(qint64 bytes) {
    const std::optional<CgroupMemory> group = ProcessCgroupMemory();
    if (!group) return true;
    const qint64 reserve = std::min(kLargestReserve, group->limit / 16);
    return bytes <= group->Room() - reserve;
}

void SetMemoryRootForTesting(const QString& root) {
    const std::lock_guard lock(rootGuard);
    testRoot = root;
}

}  // namespace sys
