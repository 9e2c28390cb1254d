/*
 * Feeds a table of command lines to ReadStartArguments and checks the file, the refusal and the
 * help text it gives back for each. The working folder is moved into a temporary one before the
 * table is built, since relative names are expected to come back as absolute paths under it. Each
 * row states its expectation with the folder left open, and the check fills it in.
 */
#include "app/StartArguments.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using app::ReadStartArguments;

class tst_StartArguments : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void commandLine_data();
    void commandLine();

private:
    QTemporaryDir dir_;
    QString cwd_;
};

void tst_StartArguments::initTestCase() {
    QVERIFY(dir_.isValid());
    // The temporary path may run through a symbolic link. The canonical form is what the system
    // reports as the working folder, so the expected paths match as text.
    cwd_ = QDir(dir_.path()).canonicalPath();
    QVERIFY(QDir::setCurrent(cwd_));
}

void tst_StartArguments::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");     // after the program's name
    QTest::addColumn<QString>("file");              // "{cwd}" stands for the working folder
    QTest::addColumn<QStringList>("refusalHolds");  // empty: no refusal
    QTest::addColumn<bool>("help");

    const QStringList none;
    QTest::newRow("nothing: the start as ever") << none << QString() << none << false;
    QTest::newRow("absolute path") << QStringList{"/home/花子/my pictures/a.bmp"}
                                   << "/home/花子/my pictures/a.bmp" << none << false;
    QTest::newRow("relative path")
        << QStringList{"pics/a.jpg"} << "{cwd}/pics/a.jpg" << none << false;
    // The expected path has no ".." left in it: from /tmp/x, "../a.jpg" must come back as
    // /tmp/a.jpg.
    QTest::newRow("relative path upwards")
        << QStringList{"../a.jpg"} << QFileInfo(cwd_).path() + QStringLiteral("/a.jpg") << none
        << false;
    // The escapes must be decoded as UTF-8: %20 is a space, and the three bytes %E7%94%BB are the
    // one character 画.
    QTest::newRow("file URL") << QStringList{"file:///tmp/my%20photo%E7%94%BB.bmp"}
                              << "/tmp/my photo画.bmp" << none << false;
    QTest::newRow("file URL on localhost")
        << QStringList{"file://localhost/tmp/a.bmp"} << "/tmp/a.bmp" << none << false;
    QTest::newRow("file URL on another machine")
        << QStringList{"file://server/share/a.bmp"} << QString()
        << QStringList{"file://server/share/a.bmp", "このｺﾝﾋﾟｭｰﾀのﾌｧｲﾙではない"} << false;
    QTest::newRow("web address") << QStringList{"https://example.com/a.jpg"} << QString()
                                 << QStringList{"https://example.com/a.jpg", "開けません"} << false;
    QTest::newRow("remote share") << QStringList{"sftp://host/home/a.bmp"} << QString()
                                  << QStringList{"sftp://host/home/a.bmp"} << false;
    // The part before the colon reads like a URL scheme, yet the argument must be taken as a file
    // name.
    QTest::newRow("a colon in a file name")
        << QStringList{"notes:2024.bmp"} << "{cwd}/notes:2024.bmp" << none << false;
    QTest::newRow("a name starting with a dash after --")
        << QStringList{"--", "-odd.bmp"} << "{cwd}/-odd.bmp" << none << false;
    QTest::newRow("--help as a name after --")
        << QStringList{"--", "--help"} << "{cwd}/--help" << none << false;
    QTest::newRow("several files: the first")
        << QStringList{"/a/first.bmp", "/a/second.bmp"} << "/a/first.bmp" << none << false;
    QTest::newRow("empty argument") << QStringList{""} << QString() << none << false;
    // A refusal does not rule out a file: this row expects both to be set.
    QTest::newRow("unknown option: noted, the file still opens")
        << QStringList{"--frobnicate", "/a/b.bmp"} << "/a/b.bmp"
        << QStringList{"--frobnicate", "ｵﾌﾟｼｮﾝ"} << false;
    // The colon and space before "-xy" pin the option as one piece, so a refusal that split it
    // into -x and -y would fail.
    QTest::newRow("unknown short options as typed")
        << QStringList{"-xy"} << QString() << QStringList{": -xy"} << false;
    // Help wins over a file named beside it: the file must come back empty.
    QTest::newRow("help") << QStringList{"--help", "/a/b.bmp"} << QString() << none << true;
    QTest::newRow("short help") << QStringList{"-h"} << QString() << none << true;
}

void tst_StartArguments::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QFETCH(QStringList, refusalHolds);
    QFETCH(bool, help);

    const app::StartArguments start =
        ReadStartArguments(QStringList{QStringLiteral("prismule")} + arguments);
    // The replacement works in place, so it is done on a copy. Rows without "{cwd}" pass through
    // unchanged.
    QCOMPARE(start.file, QString(file).replace(QStringLiteral("{cwd}"), cwd_));
    // An empty list demands that there be no refusal at all. Otherwise only the listed parts must
    // occur in it, which leaves the rest of the wording free to change.
    if (refusalHolds.isEmpty()) QCOMPARE(start.refusal, QString());
    for (const QString& part : refusalHolds)
        QVERIFY2(start.refusal.contains(part), qPrintable(start.refusal));
    QCOMPARE(!start.help.isEmpty(), help);
    if (help) {
        QVERIFY2(start.help.contains(QStringLiteral("[file]")), qPrintable(start.help));
        QVERIFY(start.help.contains(QStringLiteral("--help")));
    }
}

QTEST_GUILESS_MAIN(tst_StartArguments)
#include "tst_StartArguments.moc"
