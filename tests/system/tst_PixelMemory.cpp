/*
 * Checks the pictures that sys::NewPixelImage hands out: row layout, sharing and release of the
 * memory, huge-page advice, use with several worker threads and the fill pattern of fresh memory.
 * The huge-page wish, the thread count and the pattern are settings outside the test object, so a
 * test sets them before it asks for a picture and cleanup() puts them back. Expected layouts come
 * from an ordinary QImage of the same size and format. The page advice is read back from the
 * kernel through /proc/self/smaps, so that part needs Linux.
 */
#include <QtTest>

#include <QFile>

#include <algorithm>
#include <cstdint>

#include "system/ParallelRows.h"
#include "system/PixelMemory.h"

namespace {

// The VmFlags line of the mapping that holds `address`, from /proc/self/smaps.
QByteArray MappingFlags(const void* address) {
    // Gives an empty array both when the file cannot be opened and when no listed mapping holds
    // the address; the caller must check for that before reading flags from it.
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly)) return {};
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    // Files under /proc report a size of 0, so the loop ends on an empty read instead of asking
    // the file for its size. A blank line would still carry its newline and not end it.
    for (QByteArray line = smaps.readLine(); !line.isEmpty(); line = smaps.readLine()) {
        const int dash = line.indexOf('-'), space = line.indexOf(' ');
        // A mapping starts with a header such as "7f00-8000 rw-p", where a dash comes before the
        // first space: dash 4 and space 9 cut out "7f00" and "8000". Field lines fail this test or
        // the hexadecimal parse.
        if (dash > 0 && space > dash && !line.startsWith("VmFlags")) {
            bool ok1 = false, ok2 = false;
            const auto from = line.left(dash).toULongLong(&ok1, 16);
            const auto to = line.mid(dash + 1, space - dash - 1).toULongLong(&ok2, 16);
            if (ok1 && ok2) {
                // The end address is exclusive, so an address equal to `to` belongs to the next
                // mapping. The result stays in force for the field lines below, up to the next
                // header.
                inside = from <= at && at < to;
                continue;
            }
        }
        if (inside && line.startsWith("VmFlags:")) return line.mid(8).trimmed();
    }
    return {};
}

// Compares whole words, so a flag is not found inside a longer one.
bool HasFlag(const QByteArray& flags, const char* flag) { return flags.split(' ').contains(flag); }

}  // namespace

class PixelMemoryTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this after each test function and each data row, failed ones included. A failing
    // QCOMPARE returns early from the test, so resetting at the end of a test body would not be
    // enough.
    void cleanup() {
        sys::SetHugePagesWanted(true);
        sys::SetWorkerThreads(0);
        sys::SetFreshPixelMemoryPattern(-1);
    }

    void picturesHaveTheAskedShapeAndOrdinaryRows_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<bool>("hugePages");
        for (const bool huge : {true, false}) {
            const char* pages = huge ? "on" : "off";
            QTest::addRow("small 7x5, huge pages %s", pages)
                << QSize(7, 5) << QImage::Format_RGB32 << huge;
            QTest::addRow("1001x701 RGB32, huge pages %s", pages)
                << QSize(1001, 701) << QImage::Format_RGB32 << huge;
            // Rows of 12 bytes, 480012 bytes in all: large enough for the cache-line rule although
            // each row grows to 64 bytes.
            QTest::addRow("3x40001 RGB32, huge pages %s", pages)
                << QSize(3, 40001) << QImage::Format_RGB32 << huge;
            QTest::addRow("1001x701 ARGB32 premultiplied, huge pages %s", pages)
                << QSize(1001, 701) << QImage::Format_ARGB32_Premultiplied << huge;
            QTest::addRow("1001x701 RGB888, huge pages %s", pages)
                << QSize(1001, 701) << QImage::Format_RGB888 << huge;
            QTest::addRow("1001x701 indexed, huge pages %s", pages)
                << QSize(1001, 701) << QImage::Format_Indexed8 << huge;
            // 4099 bits take 516 bytes a row, 1032 in all, so this wide picture stays under the
            // 256 KiB limit and keeps ordinary rows.
            QTest::addRow("4099x2 mono, huge pages %s", pages)
                << QSize(4099, 2) << QImage::Format_Mono << huge;
        }
    }
    void picturesHaveTheAskedShapeAndOrdinaryRows() {
        QFETCH(QSize, size);
        QFETCH(QImage::Format, format);
        QFETCH(bool, hugePages);
        sys::SetHugePagesWanted(hugePages);
        QImage image = sys::NewPixelImage(size, format);
        const QImage usual(size, format);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), size);
        QCOMPARE(image.format(), format);
        // The limit is applied to the ordinary size, before any extra padding.
        if (usual.sizeInBytes() < (256 << 10)) {
            QCOMPARE(image.bytesPerLine(), usual.bytesPerLine());
        } else {
            // Rows on cache lines, with no more padding than that needs.
            QCOMPARE(reinterpret_cast<std::uintptr_t>(image.constBits()) % 64, 0u);
            QCOMPARE(image.bytesPerLine() % 64, 0);
            // With the multiple of 64 above, these two bounds leave one possible value. RGB32 at
            // 1001 wide has 4004 bytes a row, which must become 4032.
            QVERIFY(image.bytesPerLine() >= usual.bytesPerLine());
            QVERIFY(image.bytesPerLine() < usual.bytesPerLine() + 64);
        }
        QCOMPARE(image.dotsPerMeterX(), usual.dotsPerMeterX());
        QCOMPARE(image.dotsPerMeterY(), usual.dotsPerMeterY());
        // Every byte can be written and read back.
        for (int y = 0; y < image.height(); ++y)
            std::memset(image.scanLine(y), y & 0xff,
                        static_cast<std::size_t>(image.bytesPerLine()));
        // The last byte of a row is padding where there is any. If rows overlapped, it would hold
        // the value of a later row.
        for (int y = 0; y < image.height(); y += 97)
            QCOMPARE(int(image.constScanLine(y)[image.bytesPerLine() - 1]), y & 0xff);
    }

    void emptySizeGivesTheEmptyPicture() {
        QVERIFY(sys::NewPixelImage(QSize(0, 10)).isNull());
        QVERIFY(sys::NewPixelImage(QSize(10, 0)).isNull());
        // A default QSize is -1 by -1, so negative sides are covered as well.
        QVERIFY(sys::NewPixelImage(QSize()).isNull());
    }

    // Copies share the memory until written, as every picture does, and the
    // memory goes when the last copy goes.
    void copiesShareUntilWrittenAndTheLastOneGivesTheMemoryBack() {
        const qsizetype before = sys::LivePixelMemoryBytes();
        {
            QImage image = sys::NewPixelImage(QSize(1001, 701));
            image.fill(qRgb(1, 2, 3));
            QVERIFY(sys::LivePixelMemoryBytes() - before >= image.sizeInBytes());
            QImage copy = image;
            // constBits() does not detach; bits() would give the copy its own memory and spoil the
            // comparison.
            QCOMPARE(copy.constBits(), image.constBits());
            copy.setPixel(5, 5, qRgb(9, 9, 9));
            QVERIFY(copy.constBits() != image.constBits());
            QCOMPARE(image.pixel(5, 5), qRgb(1, 2, 3));
            QCOMPARE(copy.pixel(5, 5), qRgb(9, 9, 9));
            QImage keeper = image;
            // Drops the first handle while `keeper` still shares the buffer, so the byte count
            // must not fall yet.
            image = QImage();
            QVERIFY(sys::LivePixelMemoryBytes() - before >= keeper.sizeInBytes());
            QCOMPARE(keeper.pixel(5, 5), qRgb(1, 2, 3));
        }
        // All the handles went out of scope with the block above, so the count must be back at its
        // starting value exactly.
        QCOMPARE(sys::LivePixelMemoryBytes(), before);
    }

    // Where the system has transparent huge pages, a large buffer asks for
    // them and starts on a huge page; turned off, it asks for none.
    void largeBuffersAskForHugePagesOnlyWhenWanted_data() {
        QTest::addColumn<bool>("hugePages");
        QTest::newRow("wanted") << true;
        QTest::newRow("not wanted") << false;
    }
    void largeBuffersAskForHugePagesOnlyWhenWanted() {
        QFETCH(bool, hugePages);
        if (!QFile::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled")))
            QSKIP("this system has no transparent huge pages");
        sys::SetHugePagesWanted(hugePages);
        const QImage image = sys::NewPixelImage(QSize(2048, 1024));  // 8 MiB
        QVERIFY(!image.isNull());
        const QByteArray flags = MappingFlags(image.constBits());
        QVERIFY2(!flags.isEmpty(), "the buffer's mapping is not listed");
        QCOMPARE(HasFlag(flags, "hg"), hugePages);
        // Lacking "hg" is not enough when huge pages are not wanted: with the system setting at
        // "always" the kernel may use them unasked, so the mapping must carry "nh".
        QCOMPARE(HasFlag(flags, "nh"), !hugePages);
        // 2u << 20 is 2 MiB, the usual huge page size on x86-64; the 8 MiB picture spans four of
        // them.
        if (hugePages)
            QCOMPARE(reinterpret_cast<std::uintptr_t>(image.constBits()) % (2u << 20), 0u);
    }

    void pagesAreBroughtInForAnyThreadCount_data() {
        QTest::addColumn<int>("threads");
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
        QTest::newRow("machine") << sys::MachineThreads();
    }
    void pagesAreBroughtInForAnyThreadCount() {
        QFETCH(int, threads);
        sys::SetWorkerThreads(threads);
        // Odd sides keep the work from splitting evenly, and the pixel read below is the last of
        // the last row, where a wrong final share would show.
        QImage image = sys::NewPixelImage(QSize(4097, 1031));
        QVERIFY(!image.isNull());
        image.fill(qRgb(7, 8, 9));
        QCOMPARE(image.pixel(4096, 1030), qRgb(7, 8, 9));
    }

    // Tests of readers and kernels fill fresh memory with a pattern of their
    // choice, so pixels left unwritten show; every byte of a picture holds
    // it, large or small, on huge pages or not, until the pattern is turned
    // off again (a large picture then holds zeros, a small one what the heap
    // held).
    void freshMemoryHoldsThePatternAskedFor_data() {
        QTest::addColumn<bool>("hugePages");
        QTest::addColumn<QSize>("size");
        QTest::newRow("large, huge pages") << true << QSize(1001, 703);
        QTest::newRow("large, small pages") << false << QSize(1001, 703);
        QTest::newRow("small, from the heap") << true << QSize(17, 9);
    }
    void freshMemoryHoldsThePatternAskedFor() {
        QFETCH(bool, hugePages);
        QFETCH(QSize, size);
        sys::SetHugePagesWanted(hugePages);
        // Repeats the 256 KiB limit at 4 bytes a pixel: 1001x703 gives 2814812 bytes, 17x9 only
        // 612.
        const bool large = size.width() * size.height() * 4 >= (256 << 10);
        // -1 comes last on purpose: it checks that turning the pattern off works after patterns
        // have been in use.
        for (const int pattern : {0xa5, 0x3c, -1}) {
            sys::SetFreshPixelMemoryPattern(pattern);
            const QImage image = sys::NewPixelImage(size);
            QVERIFY(!image.isNull());
            // With the pattern off, a small picture has no defined content, so only its creation
            // is checked.
            if (pattern < 0 && !large) continue;
            const auto* bytes = image.constBits();
            const uchar expected = pattern < 0 ? 0 : static_cast<uchar>(pattern);
            const auto differs = std::find_if(bytes, bytes + image.sizeInBytes(),
                                              [=](uchar b) { return b != expected; });
            // find_if stops at the first wrong byte, so a failure reports its offset; with none,
            // the offset equals the size.
            QCOMPARE(differs - bytes, image.sizeInBytes());
        }
    }
};

QTEST_MAIN(PixelMemoryTest)
#include "tst_PixelMemory.moc"
