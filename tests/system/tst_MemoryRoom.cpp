/*
 * Checks how the program's memory limit is read from Linux cgroup files and how that limit governs
 * large pictures. FakeRoot writes a small tree of proc and sys files into a temporary folder,
 * which stands in for the top of the file system. The first test passes that folder straight to
 * ReadCgroupMemory(). The others set it for the whole process with SetMemoryRootForTesting() and
 * then ask for images or usable memory. Because that setting is shared, cleanup() resets it after
 * each row.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include "system/MemoryRoom.h"
#include "system/PixelMemory.h"

using Files = QMap<QString, QByteArray>;
// Lets Qt Test carry the map through a data column and QFETCH. It has to stand outside any
// namespace and before the first such use.
Q_DECLARE_METATYPE(Files)

namespace {

// The 64-bit type carries over into the products below: 4096 * kMiB is 2^32, which would overflow
// an int.
constexpr qint64 kMiB = qint64(1) << 20;

// A decimal number ending in a newline, the form the kernel gives these files: Bytes(1024) is
// "1024" and a line break.
QByteArray Bytes(qint64 value) { return QByteArray::number(value) + '\n'; }

// A file system top of the files a memory cgroup is read from.
class FakeRoot {
public:
    // Keys are paths relative to the temporary folder, without a leading slash. Missing folders
    // are made on the way. After the first failure ok_ stays false and nothing more is written, so
    // callers check Ok() before using the tree.
    explicit FakeRoot(const Files& files) {
        for (auto it = files.begin(); it != files.end(); ++it) {
            const QString path = dir_.filePath(it.key());
            ok_ = ok_ && QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            ok_ = ok_ && file.open(QIODevice::WriteOnly) && file.write(it.value()) == it->size();
        }
    }
    bool Ok() const { return ok_ && dir_.isValid(); }
    QString Path() const { return dir_.path(); }

private:
    // The tree is deleted with this object, so a FakeRoot must live as long as something reads
    // from its path.
    QTemporaryDir dir_;
    bool ok_ = true;
};

// In a mountinfo line the fourth field is the part of the hierarchy that is mounted and the fifth
// is the mount point. The file system type follows the lone hyphen. For v1 the controller, here
// memory, appears among the last options.
const QByteArray kV2Mount = "30 23 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw\n";
const QByteArray kV1Mount =
    "36 32 0:33 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n";
// Ordinary mounts that the reader has to pass over.
const QByteArray kOtherMounts =
    "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
    "24 22 0:5 / /dev rw - devtmpfs udev rw\n";

// A session's slice under cgroup v2: the process in app.scope.
Files V2Session(const QByteArray& scopeMax, const QByteArray& sliceMax, qint64 scopeUse,
                qint64 sliceUse, qint64 inactiveFile) {
    const QString slice = QStringLiteral("sys/fs/cgroup/user.slice/");
    const QString scope = slice + QStringLiteral("app.scope/");
    return {{"proc/self/cgroup", "0::/user.slice/app.scope\n"},
            {"proc/self/mountinfo", kOtherMounts + kV2Mount},
            {scope + "memory.max", scopeMax},
            {scope + "memory.current", Bytes(scopeUse)},
            {scope + "memory.stat", "anon 1000\ninactive_file " + QByteArray::number(inactiveFile) +
                                        "\nactive_file 4096\n"},
            {slice + "memory.max", sliceMax},
            {slice + "memory.current", Bytes(sliceUse)},
            {slice + "memory.stat", "inactive_file 0\n"},
            {"sys/fs/cgroup/memory.current", Bytes(64 * 1024 * kMiB)}};
}

}  // namespace

class MemoryRoomTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { sys::SetMemoryRootForTesting(QString()); }
    void readsTheTightestGroup_data();
    void readsTheTightestGroup();
    void largePicturesAreRefusedBeyondTheRoom_data();
    void largePicturesAreRefusedBeyondTheRoom();
    void usableMemoryIsTheRoomUnderALimit();
};

void MemoryRoomTest::readsTheTightestGroup_data() {
    QTest::addColumn<Files>("files");
    QTest::addColumn<qint64>("limit");  // -1: no group limits the memory
    QTest::addColumn<qint64>("used");

    // Inactive file cache can be reclaimed and is taken off the use: 500 - 100 = 400 MiB.
    QTest::newRow("v2, the process's own group")
        << V2Session(Bytes(2560 * kMiB), "max\n", 500 * kMiB, 900 * kMiB, 100 * kMiB) << 2560 * kMiB
        << 400 * kMiB;
    // The process's own group has no limit, so limit and use must both come from the slice above,
    // not one from each.
    QTest::newRow("v2, a group above is tighter")
        << V2Session("max\n", Bytes(1024 * kMiB), 300 * kMiB, 900 * kMiB, 0) << 1024 * kMiB
        << 900 * kMiB;
    // The own group leaves 512 - 100 = 412 MiB, the slice 4096 - 900 = 3196 MiB.
    QTest::newRow("v2, the own group is tighter than the one above")
        << V2Session(Bytes(512 * kMiB), Bytes(4096 * kMiB), 100 * kMiB, 900 * kMiB, 0) << 512 * kMiB
        << 100 * kMiB;
    QTest::newRow("v2, no limit anywhere")
        << V2Session("max\n", "max\n", 300 * kMiB, 900 * kMiB, 0) << qint64(-1) << qint64(0);
    // 100 - 200 would be negative; the use stops at 0.
    QTest::newRow("v2, file cache beyond the use counts as none")
        << V2Session(Bytes(800 * kMiB), "max\n", 100 * kMiB, 900 * kMiB, 200 * kMiB) << 800 * kMiB
        << qint64(0);

    const QString docker = QStringLiteral("sys/fs/cgroup/memory/docker/abc/");
    // The devices line comes first with the same path, so the reader must pick the memory line by
    // its controller. Version 1 names the cache total_inactive_file: 700 - 200 = 500 MiB.
    QTest::newRow("v1 memory controller")
        << Files{{"proc/self/cgroup", "5:devices:/docker/abc\n4:memory:/docker/abc\n0::/\n"},
                 {"proc/self/mountinfo", kOtherMounts + kV1Mount},
                 {docker + "memory.limit_in_bytes", Bytes(2048 * kMiB)},
                 {docker + "memory.usage_in_bytes", Bytes(700 * kMiB)},
                 {docker + "memory.stat",
                  "cache 0\ntotal_inactive_file " + QByteArray::number(200 * kMiB) + "\n"}}
        << 2048 * kMiB << 500 * kMiB;
    // The number is 2^63 - 4096, the largest multiple of a 4096-byte page that fits in a signed
    // 64-bit value. Version 1 shows it where no limit is set.
    QTest::newRow("v1 with the largest page count: no limit")
        << Files{{"proc/self/cgroup", "4:memory:/docker/abc\n"},
                 {"proc/self/mountinfo", kOtherMounts + kV1Mount},
                 {docker + "memory.limit_in_bytes", "9223372036854771712\n"},
                 {docker + "memory.usage_in_bytes", Bytes(700 * kMiB)},
                 {"sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"}}
        << qint64(-1) << qint64(0);
    // Both versions are mounted, but only v1 holds memory files here. Without a memory.stat
    // nothing is taken off the use.
    QTest::newRow("v1 controller beside an empty v2 hierarchy")
        << Files{{"proc/self/cgroup", "4:memory:/box\n0::/\n"},
                 {"proc/self/mountinfo",
                  kOtherMounts + kV1Mount +
                      "42 32 0:39 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n"},
                 {"sys/fs/cgroup/memory/box/memory.limit_in_bytes", Bytes(300 * kMiB)},
                 {"sys/fs/cgroup/memory/box/memory.usage_in_bytes", Bytes(10 * kMiB)}}
        << 300 * kMiB << 10 * kMiB;
    // The group path is "/", so the files lie directly at the mount point.
    QTest::newRow("container: its own group mounted as the top")
        << Files{{"proc/self/cgroup", "0::/\n"},
                 {"proc/self/mountinfo", kOtherMounts + kV2Mount},
                 {"sys/fs/cgroup/memory.max", Bytes(2560 * kMiB)},
                 {"sys/fs/cgroup/memory.current", Bytes(100 * kMiB)}}
        << 2560 * kMiB << 100 * kMiB;
    // The mount shows the hierarchy from /machine/box down, so that prefix is dropped from
    // /machine/box/app and "app" is looked up under the mount point. mountinfo writes a blank as
    // \040, which must be decoded to find "run/my groups".
    QTest::newRow("a part of the hierarchy mounted, at a point with a blank")
        << Files{{"proc/self/cgroup", "0::/machine/box/app\n"},
                 {"proc/self/mountinfo",
                  kOtherMounts +
                      "30 23 0:26 /machine/box /run/my\\040groups rw - cgroup2 cgroup2 rw\n"},
                 {"run/my groups/app/memory.max", Bytes(1000 * kMiB)},
                 {"run/my groups/app/memory.current", Bytes(250 * kMiB)}}
        << 1000 * kMiB << 250 * kMiB;
    QTest::newRow("no cgroup files") << Files{} << qint64(-1) << qint64(0);
    QTest::newRow("no cgroup mounted")
        << Files{{"proc/self/cgroup", "0::/user.slice\n"}, {"proc/self/mountinfo", kOtherMounts}}
        << qint64(-1) << qint64(0);
}

void MemoryRoomTest::readsTheTightestGroup() {
    QFETCH(Files, files);
    QFETCH(qint64, limit);
    QFETCH(qint64, used);
    const FakeRoot root(files);
    QVERIFY(root.Ok());
    const std::optional<sys::CgroupMemory> read = sys::ReadCgroupMemory(root.Path());
    // A limit of -1 in the row stands for an empty optional; the return below keeps it from being
    // dereferenced.
    QCOMPARE(read.has_value(), limit >= 0);
    if (!read) return;
    QCOMPARE(read->limit, limit);
    QCOMPARE(read->used, used);
}

void MemoryRoomTest::largePicturesAreRefusedBeyondTheRoom_data() {
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<qint64>("used");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("allowed");
    // 8192 x 4096 RGB32 pixels: 128 MiB.
    const QSize picture(8192, 4096);
    QTest::newRow("room to spare") << 1024 * kMiB << 100 * kMiB << picture << true;
    QTest::newRow("no room left") << 2560 * kMiB << 2500 * kMiB << picture << false;
    // 1024 - 870 = 154 MiB would hold the 128 MiB of pixels, but the 26 MiB left over are less
    // than the reserve that must stay free.
    QTest::newRow("room for the pixels but not the reserve")
        << 1024 * kMiB << 870 * kMiB << picture << false;
    // 100 x 100 pixels take 40000 bytes. They are granted although the group is full, as the limit
    // is not asked for small pictures.
    QTest::newRow("small pictures come from the heap")
        << 64 * kMiB << 64 * kMiB << QSize(100, 100) << true;
}

// Under a memory cgroup the kernel ends a program that passes the limit
// rather than refusing it memory: the pixel memory refuses a picture the
// group has no room for, before a page of it is taken.
void MemoryRoomTest::largePicturesAreRefusedBeyondTheRoom() {
    QFETCH(qint64, limit);
    QFETCH(qint64, used);
    QFETCH(QSize, size);
    QFETCH(bool, allowed);
    const FakeRoot root({{"proc/self/cgroup", "0::/\n"},
                         {"proc/self/mountinfo", kV2Mount},
                         {"sys/fs/cgroup/memory.max", Bytes(limit)},
                         {"sys/fs/cgroup/memory.current", Bytes(used)}});
    QVERIFY(root.Ok());
    sys::SetMemoryRootForTesting(root.Path());
    // Compared with the count after a refusal, so a refused picture must leave no bytes booked.
    const qsizetype before = sys::LivePixelMemoryBytes();
    const QImage image = sys::NewPixelImage(size);
    QCOMPARE(!image.isNull(), allowed);
    if (!allowed) QCOMPARE(sys::LivePixelMemoryBytes(), before);
}

void MemoryRoomTest::usableMemoryIsTheRoomUnderALimit() {
    const FakeRoot root({{"proc/self/cgroup", "0::/\n"},
                         {"proc/self/mountinfo", kV2Mount},
                         {"sys/fs/cgroup/memory.max", Bytes(300 * kMiB)},
                         {"sys/fs/cgroup/memory.current", Bytes(40 * kMiB)}});
    QVERIFY(root.Ok());
    // Read before the fake root is set, to compare with the value after it is taken away.
    const qint64 unlimited = sys::UsableMemory();
    sys::SetMemoryRootForTesting(root.Path());
    // 300 - 40 = 260 MiB. A request for 200 leaves 60 and is allowed; one for 250 would fit but
    // leaves only 10, less than the reserve.
    QCOMPARE(sys::UsableMemory(), 260 * kMiB);
    QVERIFY(sys::MemoryAllows(200 * kMiB));
    QVERIFY(!sys::MemoryAllows(250 * kMiB));
    sys::SetMemoryRootForTesting(QString());
    QCOMPARE(sys::UsableMemory(), unlimited);
}

QTEST_GUILESS_MAIN(MemoryRoomTest)
#include "tst_MemoryRoom.moc"
