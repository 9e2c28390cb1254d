/*
 * Drives one SettlingFile through a list of steps on a real file and compares every Look() with
 * the answer the table expects. Each look is judged against the one before it, so state carries
 * over from step to step and the order within a row matters. Each row gets a fresh directory and
 * object.
 */
#include <QTemporaryDir>
#include <QtTest>

#include "PainterTestKit.h"
#include "painter/SettlingFile.h"

using namespace painter_test;
using Seen = painter::SettlingFile::Seen;

// Lets QList<Seen> travel through a test column and QFETCH.
Q_DECLARE_METATYPE(Seen)

// A file an editor writes is taken only once its entry stayed the same from
// one look to the next. Each step of a table writes to the file (or not)
// and then looks once.
class SettlingFileTest : public QObject {
    Q_OBJECT

private slots:
    void settlesOnceUnchangedOverALook_data();
    void settlesOnceUnchangedOverALook();
};

void SettlingFileTest::settlesOnceUnchangedOverALook_data() {
    // A step: "append", "rewrite" (same size, new content), "touch" (times
    // only), "remove", "-" (nothing), "deal" (deal with what was seen, then
    // look).
    QTest::addColumn<QStringList>("steps");
    // Needs one entry per step, as the loop reads seen[i] for steps[i].
    QTest::addColumn<QList<Seen>>("seen");
    using S = QList<Seen>;
    const Seen as = Seen::AsDealtWith, changing = Seen::Changing, settled = Seen::Settled;
    QTest::newRow("left alone") << QStringList{"-", "-"} << S{as, as};
    // The first look finds the append, the second finds no further change, and the third stays
    // Settled because nobody called DealtWith().
    QTest::newRow("written once") << QStringList{"append", "-", "-"}
                                  << S{changing, settled, settled};
    QTest::newRow("growing at every look") << QStringList{"append", "append", "append", "-"}
                                           << S{changing, changing, changing, settled};
    QTest::newRow("rewritten in place at the same size")
        << QStringList{"rewrite", "rewrite", "-"} << S{changing, changing, settled};
    QTest::newRow("its time stamp set again") << QStringList{"touch", "-"} << S{changing, settled};
    QTest::newRow("dealt with, then quiet")
        << QStringList{"append", "-", "deal", "-"} << S{changing, settled, as, as};
    QTest::newRow("dealt with, then written again")
        << QStringList{"append", "-", "deal", "append", "-"}
        << S{changing, settled, as, changing, settled};
    // A missing file counts as a change too, and settles once it is still missing at the next
    // look.
    QTest::newRow("removed") << QStringList{"remove", "-"} << S{changing, settled};
}

void SettlingFileTest::settlesOnceUnchangedOverALook() {
    QFETCH(QStringList, steps);
    QFETCH(QList<Seen>, seen);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("edited.bmp"));
    QVERIFY(WriteAll(path, "first"));
    // The time is read after the first write, so the file starts out as dealt with.
    painter::SettlingFile file(path, sys::FileDateTime(path));
    QCOMPARE(file.HoldsNews(), false);
    int touched = 0;
    for (int i = 0; i < steps.size(); ++i) {
        const QString& step = steps[i];
        if (step == "append") {
            QFile appended(path);
            QVERIFY(appended.open(QIODevice::Append));
            QCOMPARE(appended.write("more"), qint64(4));
        } else if (step == "rewrite") {
            // Five bytes, like "first", and different at each step: step 0 writes "xxxx0", step 1
            // "xxxx1". The size alone therefore can't give the change away.
            QVERIFY(WriteAll(path, QByteArray::number(i).rightJustified(5, 'x')));
        } else if (step == "touch") {
            // ReadWrite keeps the content, where WriteOnly would empty the file and change more
            // than its time.
            QFile touchedFile(path);
            QVERIFY(touchedFile.open(QIODevice::ReadWrite));
            // The counter gives each touch its own second, 1000001 and then 1000002, so no two
            // touches look alike.
            QVERIFY(touchedFile.setFileTime(QDateTime::fromSecsSinceEpoch(1000000 + ++touched),
                                            QFileDevice::FileModificationTime));
        } else if (step == "remove") {
            QVERIFY(QFile::remove(path));
        } else if (step == "deal") {
            file.DealtWith();
        }
        QCOMPARE(file.Look(), seen[i]);
        // News is held while Changing as well as when Settled.
        QCOMPARE(file.HoldsNews(), seen[i] != Seen::AsDealtWith);
    }
}

QTEST_MAIN(SettlingFileTest)
#include "tst_settlingfile.moc"
