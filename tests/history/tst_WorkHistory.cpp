/*
 * Tests the undo history of the work picture: undo must bring back exactly the pixels shown before
 * a command and redo exactly those it made, within a byte budget. A typical test puts an
 * unrecorded first picture in place with Start, runs commands through RunCase or f.Run, and takes
 * a WorkSnapshot after each step. It then walks with f.Undo and f.Redo and compares by
 * VERIFY_WORK. The last two tests check the default budget, with a temporary directory as the root
 * for the memory figures.
 */
#include <QtTest>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <unistd.h>

#include <vector>

#include "HistoryFixture.h"
#include "system/MemoryRoom.h"

namespace {

constexpr QSize kSource(96, 80);

// Work pictures of odd and even sides, square, wide, tall and one pixel thin.
const QList<QSize> kStartSizes{{1, 5}, {6, 1}, {2, 2}, {3, 3},  {4, 7},
                               {7, 4}, {8, 6}, {9, 9}, {33, 17}};

// Both kinds put a new picture in place whatever was there, so they also run on an empty picture,
// and the old pixels cannot be computed back from the new ones.
bool Replaces(app::WorkCommand kind) {
    return kind == app::WorkCommand::RegionCopy || kind == app::WorkCommand::Clear;
}

// Returns the entry of kWorkCases itself, not a copy: pictureNotLeftByTheStepIsRefused_data works
// out the index from its address.
const WorkCase& CaseNamed(const char* name) {
    for (const WorkCase& c : kWorkCases)
        if (qstrcmp(c.name, name) == 0) return c;
    qFatal("no command %s", name);
}

// A work picture of `size` copied from a random source picture, not recorded;
// 0 x 0 clears it.
void Start(HistoryFixture& f, QSize size, quint32 seed) {
    f.Picture1.SetPicture({RandomPicture(kSource.width(), kSource.height(), seed), false});
    // A failing QVERIFY leaves Start alone; the calling test is marked as failed but runs on.
    // Copying without f.Run is what keeps this step out of the history.
    QVERIFY(f.Copy(1, 2, size.width(), size.height()).IsDone());
}

}  // namespace

class WorkHistoryTest : public QObject {
    Q_OBJECT

private slots:
    void undoRestoresAndRedoRepeats_data();
    void undoRestoresAndRedoRepeats();
    void sequencesUndoAndRedoInOrder_data();
    void sequencesUndoAndRedoInOrder();
    void randomSequencesFollowTheirModel_data();
    void randomSequencesFollowTheirModel();
    void commandAfterUndoDropsTheRedoSteps();
    void onlyCopiesAndTheMirrorPatternKeepPixels_data();
    void onlyCopiesAndTheMirrorPatternKeepPixels();
    void budgetDropsTheOldestSteps();
    void oversizedStepIsKeptAlone();
    void undoingEverythingKeepsTheNearestRedo();
    void loweringTheBudgetDropsAtOnce();
    void unchangedEmptyPictureLeavesNoStep_data();
    void unchangedEmptyPictureLeavesNoStep();
    void pictureNotLeftByTheStepIsRefused_data();
    void pictureNotLeftByTheStepIsRefused();
    void pictureWithTransparencyIsKeptExactly_data();
    void pictureWithTransparencyIsKeptExactly();
    void defaultBudgetIsAQuarterOfMemoryAtMost2GiB();
    void defaultBudgetFollowsAMemoryCgroup_data();
    void defaultBudgetFollowsAMemoryCgroup();
};

void WorkHistoryTest::undoRestoresAndRedoRepeats_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QSize>("start");
    for (int c = 0; c < int(kWorkCases.size()); ++c) {
        for (const QSize& s : kStartSizes)
            QTest::addRow("%s %dx%d", kWorkCases[c].name, s.width(), s.height()) << c << s;
        // These commands must leave a step even on the empty picture, which undo then brings back;
        // the others leave none there, as unchangedEmptyPictureLeavesNoStep checks.
        if (Replaces(kWorkCases[c].kind))
            QTest::addRow("%s on the empty picture", kWorkCases[c].name) << c << QSize(0, 0);
    }
}

void WorkHistoryTest::undoRestoresAndRedoRepeats() {
    QFETCH(int, command);
    QFETCH(QSize, start);
    HistoryFixture f;
    Start(f, start, quint32(command * 100 + start.width() * 10 + start.height()));
    QVERIFY(!f.history.CanUndo());
    const WorkSnapshot before = WorkSnapshot::Of(f.Picture2);

    QVERIFY(RunCase(f, kWorkCases[command]));
    const WorkSnapshot after = WorkSnapshot::Of(f.Picture2);
    QVERIFY(f.history.CanUndo());
    QVERIFY(!f.history.CanRedo());

    // The second round shows that undo followed by redo leaves the step as usable as before, with
    // nothing lost in what the history keeps.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(f.Undo());
        VERIFY_WORK(f, before);
        QVERIFY(!f.history.CanUndo());
        QVERIFY(f.history.CanRedo());
        QVERIFY(f.Redo());
        VERIFY_WORK(f, after);
        QVERIFY(f.history.CanUndo());
        QVERIFY(!f.history.CanRedo());
    }
}

void WorkHistoryTest::sequencesUndoAndRedoInOrder_data() {
    QTest::addColumn<QStringList>("commands");
    // The turns draw in the scratch box, whose buffer the work picture shares;
    // a copy then keeps that buffer as its picture before.
    QTest::newRow("copies between turns") << QStringList{
        "turn 90", "region copy", "turn 180", "turn 90", "region copy", "swap x-y", "turn 270"};
    QTest::newRow("patterns between copies")
        << QStringList{"mirror pattern", "region copy", "tile",          "flip left-right",
                       "clear",          "region copy", "mirror pattern"};
    QTest::newRow("every command once") << QStringList{
        "region copy",     "mirror pattern",  "tile",     "turn 90",     "turn 180", "turn 270",
        "flip left-right", "flip top-bottom", "swap x-y", "copy 0 wide", "clear",    "region copy"};
    QTest::newRow("doubling twice") << QStringList{"tile", "mirror pattern", "turn 90", "tile"};
}

void WorkHistoryTest::sequencesUndoAndRedoInOrder() {
    QFETCH(QStringList, commands);
    HistoryFixture f;
    Start(f, {7, 5}, 17);
    // states[0] is the start and states[k] the picture after k commands, so undoing command n must
    // show states[n - 1].
    std::vector<WorkSnapshot> states{WorkSnapshot::Of(f.Picture2)};
    for (const QString& name : commands) {
        QVERIFY(RunCase(f, CaseNamed(qPrintable(name))));
        states.push_back(WorkSnapshot::Of(f.Picture2));
    }
    for (std::size_t n = states.size() - 1; n > 0; --n) {
        QVERIFY(f.Undo());
        VERIFY_WORK(f, states[n - 1]);
    }
    QVERIFY(!f.history.CanUndo());
    for (std::size_t n = 1; n < states.size(); ++n) {
        QVERIFY(f.Redo());
        VERIFY_WORK(f, states[n]);
    }
    QVERIFY(!f.history.CanRedo());
}

void WorkHistoryTest::randomSequencesFollowTheirModel_data() {
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 6; ++seed) QTest::addRow("seed %u", seed) << seed;
}

// Commands, undos and redos in a random order, held against a list of every
// picture shown and the position in it.
void WorkHistoryTest::randomSequencesFollowTheirModel() {
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    HistoryFixture f;
    Start(f, {5, 4}, seed);
    std::vector<WorkSnapshot> states{WorkSnapshot::Of(f.Picture2)};
    // The model's position: `at` steps can be undone and states.size() - at - 1 can be redone.
    std::size_t at = 0;
    for (int n = 0; n < 150; ++n) {
        const int choice = random.bounded(100);
        // Values 0 to 54 run a command, 55 to 79 undo and 80 to 99 redo.
        if (choice < 55) {
            const QImage& work = f.Picture2.Picture().image;
            const WorkCase* c = &kWorkCases[random.bounded(int(kWorkCases.size()))];
            // Both patterns double the two sides, so the picture grows fourfold each time. A 48 x
            // 48 picture, 2304 pixels, is still doubled to 96 x 96; at 9216 pixels the next
            // doubling becomes a region copy instead.
            const bool doubling = c->kind == app::WorkCommand::MirrorPattern ||
                                  c->kind == app::WorkCommand::TilePattern;
            // The image menu is off for an empty picture; a large one is not doubled again.
            const bool offered =
                Replaces(c->kind) ||
                (!work.isNull() && (!doubling || work.width() * work.height() <= 48 * 48));
            bool done = false;
            if (!offered || c->kind == app::WorkCommand::RegionCopy) {
                const int left = random.bounded(kSource.width()),
                          top = random.bounded(kSource.height());
                // The + 1 lets the rectangle reach the edge of the source, as bounded excludes its
                // argument: left 90 gives widths 0 to 6. A width or height of 0 can come up too.
                const int width = random.bounded(kSource.width() - left + 1);
                const int height = random.bounded(kSource.height() - top + 1);
                done = f.Run(app::WorkCommand::RegionCopy,
                             [&] { return f.Copy(left, top, width, height); });
            } else {
                done = RunCase(f, *c);
            }
            QVERIFY(done);
            // A new command forgets the states ahead of the position: with at = 2 and five states,
            // 0 to 2 stay and the new one becomes states[3]. This has to happen before `at` moves
            // on.
            states.resize(at + 1);
            states.push_back(WorkSnapshot::Of(f.Picture2));
            ++at;
        } else if (choice < 80) {
            QCOMPARE(f.Undo(), at > 0);
            if (at > 0) --at;
        } else {
            QCOMPARE(f.Redo(), at + 1 < states.size());
            if (at + 1 < states.size()) ++at;
        }
        VERIFY_WORK(f, states[at]);
        QCOMPARE(f.history.CanUndo(), at > 0);
        QCOMPARE(f.history.CanRedo(), at + 1 < states.size());
    }
}

// Two undone steps wait for redo when a third command branches off. Both must go, since they lead
// on from a picture that is no longer the current one, and the new step is the one left to undo.
void WorkHistoryTest::commandAfterUndoDropsTheRedoSteps() {
    HistoryFixture f;
    Start(f, {6, 3}, 3);
    const WorkSnapshot start = WorkSnapshot::Of(f.Picture2);
    QVERIFY(RunCase(f, CaseNamed("turn 90")));
    QVERIFY(RunCase(f, CaseNamed("tile")));
    QVERIFY(f.Undo());
    QVERIFY(f.Undo());
    QCOMPARE(f.history.RedoCount(), 2);

    QVERIFY(RunCase(f, CaseNamed("flip top-bottom")));
    QVERIFY(!f.history.CanRedo());
    QVERIFY(!f.Redo());
    QCOMPARE(f.history.UndoCount(), 1);
    QVERIFY(f.Undo());
    VERIFY_WORK(f, start);
    QVERIFY(!f.history.CanUndo());
}

// The mirror pattern is among the keepers because it writes one triangle of the picture over the
// other, so the old pixels cannot be worked out from its result.
void WorkHistoryTest::onlyCopiesAndTheMirrorPatternKeepPixels_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("keepsPixels");
    for (int c = 0; c < int(kWorkCases.size()); ++c)
        QTest::newRow(kWorkCases[c].name)
            << c
            << (Replaces(kWorkCases[c].kind) ||
                kWorkCases[c].kind == app::WorkCommand::MirrorPattern);
}

void WorkHistoryTest::onlyCopiesAndTheMirrorPatternKeepPixels() {
    QFETCH(int, command);
    QFETCH(bool, keepsPixels);
    HistoryFixture f;
    Start(f, {64, 48}, 5);
    // 64 x 48 pixels at 4 bytes make 12288 bytes; a command that can be computed back must hold
    // less than a sixteenth of that, 768 bytes.
    const qsizetype pictureBytes = f.Picture2.Picture().image.sizeInBytes();
    QVERIFY(RunCase(f, kWorkCases[command]));
    if (keepsPixels) QVERIFY(f.history.HeldBytes() >= pictureBytes);
    else
        QVERIFY2(f.history.HeldBytes() < pictureBytes / 16,
                 qPrintable(QStringLiteral("%1 bytes held").arg(f.history.HeldBytes())));
}

// Every step of this test keeps one 40 x 40 picture, 6400 bytes; the budget
// holds three of them but not four.
void WorkHistoryTest::budgetDropsTheOldestSteps() {
    constexpr qsizetype kPicture = 40 * 40 * 4;
    // Three and a half pictures, 22400 bytes: three steps take 19200, a fourth would make it
    // 25600.
    HistoryFixture f(3 * kPicture + kPicture / 2);
    Start(f, {40, 40}, 9);
    std::vector<WorkSnapshot> states{WorkSnapshot::Of(f.Picture2)};
    for (int n = 1; n <= 7; ++n) {
        // Each command is carried out and shown, whatever the history drops.
        QVERIFY(f.Run(app::WorkCommand::RegionCopy, [&] { return f.Copy(n * 5, n * 4, 40, 40); }));
        states.push_back(WorkSnapshot::Of(f.Picture2));
        VERIFY_WORK(f, states.back());
        QVERIFY(f.history.HeldBytes() <= f.history.Budget());
        QCOMPARE(f.history.UndoCount(), std::min(n, 3));
    }
    for (int n = 1; n <= 3; ++n) {
        QVERIFY(f.Undo());
        // There are eight states by now, so the undos show states[6], [5] and [4]; the steps that
        // led further back were dropped.
        VERIFY_WORK(f, states[states.size() - 1 - n]);
        QVERIFY(f.history.HeldBytes() <= f.history.Budget());
    }
    QVERIFY(!f.history.CanUndo());
    QVERIFY(!f.Undo());
    VERIFY_WORK(f, states[states.size() - 4]);
    for (int n = 3; n >= 1; --n) {
        QVERIFY(f.Redo());
        VERIFY_WORK(f, states[states.size() - n]);
    }
}

void WorkHistoryTest::oversizedStepIsKeptAlone() {
    // 1000 bytes is less than the 6400 of one kept picture, so no copy fits; the latest step is
    // kept all the same, and the last command can still be undone.
    HistoryFixture f(1000);
    Start(f, {40, 40}, 11);
    std::vector<WorkSnapshot> states{WorkSnapshot::Of(f.Picture2)};
    for (int n = 1; n <= 3; ++n) {
        QVERIFY(f.Run(app::WorkCommand::RegionCopy, [&] { return f.Copy(n * 7, n * 3, 40, 40); }));
        states.push_back(WorkSnapshot::Of(f.Picture2));
        QCOMPARE(f.history.UndoCount(), 1);
        QVERIFY(f.history.HeldBytes() > f.history.Budget());
    }
    QVERIFY(f.Undo());
    VERIFY_WORK(f, states[2]);
    QVERIFY(!f.history.CanUndo());
    QVERIFY(f.Redo());
    VERIFY_WORK(f, states[3]);

    // A small step after it fits, so the large one goes.
    QVERIFY(RunCase(f, CaseNamed("turn 90")));
    // The turn itself holds few bytes, but together with the copy's 6400 the total would still be
    // over 1000, so the older step is dropped.
    QCOMPARE(f.history.UndoCount(), 1);
    QVERIFY(f.history.HeldBytes() <= f.history.Budget());
    QVERIFY(f.Undo());
    VERIFY_WORK(f, states[3]);
}

// Undoing a copy keeps the picture it made, which can be larger than the one
// it replaced; once nothing is left to undo, the steps farthest ahead go
// first, so the next redo still follows on.
void WorkHistoryTest::undoingEverythingKeepsTheNearestRedo() {
    constexpr qsizetype kLarge = 60 * 60 * 4;
    // One and a half large pictures, 21600 bytes. The two copies first keep the 8 x 8 and one 60 x
    // 60 picture, 256 + 14400 = 14656 bytes, so both steps fit.
    HistoryFixture f(kLarge + kLarge / 2);
    Start(f, {8, 8}, 13);
    const WorkSnapshot small = WorkSnapshot::Of(f.Picture2);
    QVERIFY(f.Run(app::WorkCommand::RegionCopy, [&] { return f.Copy(0, 0, 60, 60); }));
    const WorkSnapshot first = WorkSnapshot::Of(f.Picture2);
    QVERIFY(f.Run(app::WorkCommand::RegionCopy, [&] { return f.Copy(30, 15, 60, 60); }));
    QCOMPARE(f.history.UndoCount(), 2);

    QVERIFY(f.Undo());
    VERIFY_WORK(f, first);
    // Now both large pictures would have to be kept for redo, 28800 bytes, which is over the
    // budget. The farther step is dropped and the one from `small` to `first` stays.
    QVERIFY(f.Undo());
    VERIFY_WORK(f, small);
    QVERIFY(f.history.HeldBytes() <= f.history.Budget());
    QCOMPARE(f.history.RedoCount(), 1);
    QVERIFY(f.Redo());
    VERIFY_WORK(f, first);
    QVERIFY(!f.history.CanRedo());
    QVERIFY(f.Undo());
    VERIFY_WORK(f, small);
}

void WorkHistoryTest::loweringTheBudgetDropsAtOnce() {
    HistoryFixture f;
    Start(f, {20, 10}, 15);
    std::vector<WorkSnapshot> states{WorkSnapshot::Of(f.Picture2)};
    for (const char* name : {"region copy", "mirror pattern", "region copy"}) {
        QVERIFY(RunCase(f, CaseNamed(name)));
        states.push_back(WorkSnapshot::Of(f.Picture2));
    }
    QCOMPARE(f.history.UndoCount(), 3);
    // Even a budget of 0 leaves the newest step, as with an oversized one; it leads from states[3]
    // back to states[2].
    f.history.SetBudget(0);
    QCOMPARE(f.history.UndoCount(), 1);
    QVERIFY(f.Undo());
    VERIFY_WORK(f, states[2]);
    QVERIFY(!f.history.CanUndo());
}

void WorkHistoryTest::unchangedEmptyPictureLeavesNoStep_data() {
    QTest::addColumn<int>("command");
    for (int c = 0; c < int(kWorkCases.size()); ++c)
        if (!Replaces(kWorkCases[c].kind)) QTest::newRow(kWorkCases[c].name) << c;
}

// With no picture to turn, flip or double, the command reports success but changes nothing; a step
// for it would give the user an undo without effect.
void WorkHistoryTest::unchangedEmptyPictureLeavesNoStep() {
    QFETCH(int, command);
    HistoryFixture f;
    Start(f, {0, 0}, 19);
    const WorkSnapshot empty = WorkSnapshot::Of(f.Picture2);
    QVERIFY(RunCase(f, kWorkCases[command]));
    VERIFY_WORK(f, empty);
    QVERIFY(!f.history.CanUndo());
    QCOMPARE(f.history.HeldBytes(), 0);
}

void WorkHistoryTest::pictureNotLeftByTheStepIsRefused_data() {
    QTest::addColumn<int>("command");
    for (const char* name : {"turn 90", "flip left-right", "tile", "mirror pattern"})
        QTest::newRow(name) << int(&CaseNamed(name) - kWorkCases.data());
}

// A change that was not recorded puts the history out of step: it refuses
// rather than show a picture that never was.
void WorkHistoryTest::pictureNotLeftByTheStepIsRefused() {
    QFETCH(int, command);
    HistoryFixture f;
    Start(f, {3, 2}, 21);
    QVERIFY(RunCase(f, kWorkCases[command]));
    // None of the results from 3 x 2 is 5 x 7: the turn gives 2 x 3, the flip 3 x 2 and the two
    // patterns 6 x 4. The size alone tells the pictures apart.
    f.Picture2.SetPicture({RandomPicture(5, 7, 23), false});
    const WorkSnapshot unrecorded = WorkSnapshot::Of(f.Picture2);
    QVERIFY(!f.Undo());
    VERIFY_WORK(f, unrecorded);
    QVERIFY(f.history.CanUndo());
}

void WorkHistoryTest::pictureWithTransparencyIsKeptExactly_data() {
    QTest::addColumn<int>("command");
    for (int c = 0; c < int(kWorkCases.size()); ++c)
        if (!Replaces(kWorkCases[c].kind)) QTest::newRow(kWorkCases[c].name) << c;
}

// The commands read the picture as drawn over the background; one with
// transparent pixels cannot be computed back from their result.
void WorkHistoryTest::pictureWithTransparencyIsKeptExactly() {
    QFETCH(int, command);
    HistoryFixture f;
    QImage translucent = RandomPicture(5, 4, 25).convertToFormat(QImage::Format_ARGB32);
    // Alpha rises by column through 0, 60, 120, 180 and 240, so the first column is fully
    // transparent and none is opaque. The cast to quint32 makes room for the shift: 180 << 24 is
    // beyond a signed int.
    for (int y = 0; y < translucent.height(); ++y)
        for (int x = 0; x < translucent.width(); ++x)
            translucent.setPixel(x, y,
                                 (translucent.pixel(x, y) & 0xffffffu) | (quint32(x * 60) << 24));
    f.Picture2.SetPicture({translucent, false});
    const WorkSnapshot before = WorkSnapshot::Of(f.Picture2);
    QCOMPARE(before.picture.format(), QImage::Format_ARGB32_Premultiplied);
    QVERIFY(RunCase(f, kWorkCases[command]));
    const WorkSnapshot after = WorkSnapshot::Of(f.Picture2);
    QVERIFY(f.Undo());
    VERIFY_WORK(f, before);
    QVERIFY(f.Redo());
    VERIFY_WORK(f, after);
}

void WorkHistoryTest::defaultBudgetIsAQuarterOfMemoryAtMost2GiB() {
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        QSKIP("the machine does not say how much memory it has");
    // MultilineOption makes ^ match at the start of any line, so the entry need not come first.
    // The figure counts units of 1024 bytes, hence the factor below.
    const QRegularExpression total(QStringLiteral("^MemTotal:\\s+(\\d+) kB"),
                                   QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = total.match(QString::fromLatin1(meminfo.readAll()));
    QVERIFY(match.hasMatch());
    const qsizetype memory = match.captured(1).toLongLong() * 1024;
    // Read as where no memory cgroup limits the program.
    QTemporaryDir noGroups;
    // An empty directory as root holds no cgroup files. The root is set back before the
    // comparisons, because a failing QCOMPARE returns at once and would leave it changed for the
    // tests that follow.
    sys::SetMemoryRootForTesting(noGroups.path());
    const qsizetype budget = app::WorkHistory::DefaultBudget();
    const qsizetype held = app::WorkHistory().Budget();
    sys::SetMemoryRootForTesting(QString());
    QCOMPARE(budget, std::min(memory / 4, qsizetype(2) << 30));
    QCOMPARE(held, budget);
}

void WorkHistoryTest::defaultBudgetFollowsAMemoryCgroup_data() {
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<qint64>("used");
    constexpr qint64 kMiB = qint64(1) << 20;
    // Given a machine with enough memory, the rows come to 2460 / 4 = 615 MiB, 560 / 4 = 140 MiB
    // and, as 16284 / 4 = 4071 MiB is over the cap, 2048 MiB.
    QTest::newRow("2.5 GiB, little used") << 2560 * kMiB << 100 * kMiB;
    QTest::newRow("2.5 GiB, most of it used") << 2560 * kMiB << 2000 * kMiB;
    QTest::newRow("a limit above 8 GiB: at most 2 GiB") << 16384 * kMiB << 100 * kMiB;
}

// Under a memory cgroup the steps kept are a quarter of the room the group
// leaves, not of the machine's memory, so that undo alone cannot bring the
// program to the group's limit.
void WorkHistoryTest::defaultBudgetFollowsAMemoryCgroup() {
    QFETCH(qint64, limit);
    QFETCH(qint64, used);
    QTemporaryDir root;
    // Makes the directories first, as QFile::open does not create them. The file closes at the end
    // of the lambda, so its bytes are written out before the budget is read. A failing check
    // leaves the lambda, not the test.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QVERIFY(QDir().mkpath(QFileInfo(root.filePath(name)).path()));
        QFile file(root.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // Describes a program in the root group of a version 2 hierarchy mounted at /sys/fs/cgroup,
    // which is why the limit and the use are written directly in that directory.
    write(QStringLiteral("proc/self/cgroup"), "0::/\n");
    write(QStringLiteral("proc/self/mountinfo"),
          "30 23 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n");
    write(QStringLiteral("sys/fs/cgroup/memory.max"), QByteArray::number(limit));
    write(QStringLiteral("sys/fs/cgroup/memory.current"), QByteArray::number(used));
    sys::SetMemoryRootForTesting(root.path());
    const qsizetype budget = app::WorkHistory::DefaultBudget();
    sys::SetMemoryRootForTesting(QString());
    // The machine can have less memory than the group leaves, so the smaller of the two is taken
    // before the quarter and the cap.
    const qsizetype physical = qsizetype(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
    QCOMPARE(budget, std::min<qsizetype>(std::min<qsizetype>(physical, limit - used) / 4,
                                         qsizetype(2) << 30));
}

QTEST_MAIN(WorkHistoryTest)
#include "tst_WorkHistory.moc"
