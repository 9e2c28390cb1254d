/*
 * Checks which paths sys::FileExists accepts, using real entries in a temporary folder.
 * initTestCase() creates the files, folders, links, fifo and socket once; each row of
 * counts_data() pairs a path with the expected answer, and counts() compares the two. The rows
 * refer to the fixtures by name, so a name changed in one place must be changed in the other.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "system/FileSystem.h"

// What counts as an existing file for opening: only a visible regular file.
class tst_FileExists : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void counts_data();
    void counts();

private:
    QString In(const QString& name) const { return dir_.filePath(name); }
    static void Write(const QString& path) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("BM");
    }

    QTemporaryDir dir_;
    // Stays -1 until a socket is opened, so the cleanup can tell whether there is a descriptor to
    // close.
    int socket_ = -1;
};

void tst_FileExists::initTestCase() {
    QVERIFY(dir_.isValid());
    Write(In("picture.bmp"));
    Write(In(".hidden.bmp"));
    Write(In("README"));
    QVERIFY(QDir(dir_.path()).mkpath(".folder"));
    Write(In(".folder/inside.bmp"));
    QVERIFY(QDir(dir_.path()).mkdir("folder.bmp"));
    // Opening a fifo for reading blocks while it has no writer, so a check that opened the file
    // plainly would hang here.
    QCOMPARE(::mkfifo(QFile::encodeName(In("fifo.bmp")).constData(), 0600), 0);
    QVERIFY(QFile::link(In("picture.bmp"), In("link.bmp")));
    // The target is never created, which leaves the link dangling.
    QVERIFY(QFile::link(In("gone.bmp"), In("broken.bmp")));
    QVERIFY(QFile::link(In("folder.bmp"), In("folderlink.bmp")));
    QVERIFY(QFile::link(In(".hidden.bmp"), In("visible-link.bmp")));

    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(socket_ >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(In("socket.bmp"));
    // Strictly less, because the copy below also writes the terminating zero: a path of exactly
    // the array's size would overrun it by one byte.
    QVERIFY(static_cast<size_t>(socketPath.size()) < sizeof(address.sun_path));
    qstrcpy(address.sun_path, socketPath.constData());
    // Binding is what creates the socket's entry in the folder.
    QCOMPARE(::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
}

void tst_FileExists::cleanupTestCase() {
    if (socket_ >= 0) ::close(socket_);
}

void tst_FileExists::counts_data() {
    // In the fixture folder, unless absolute; "" is the empty path.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::newRow("regular file") << "picture.bmp" << true;
    QTest::newRow("name without a dot") << "README" << true;
    QTest::newRow("link to a regular file") << "link.bmp" << true;
    // The link's own name decides whether it is hidden, not its target's.
    QTest::newRow("visible link to a hidden file") << "visible-link.bmp" << true;
    // Only the last part of the path counts as hidden; a dot folder above it does not matter.
    QTest::newRow("file in a hidden folder") << ".folder/inside.bmp" << true;
    QTest::newRow("hidden file") << ".hidden.bmp" << false;
    QTest::newRow("folder") << "folder.bmp" << false;
    QTest::newRow("hidden folder") << ".folder" << false;
    QTest::newRow("link to a folder") << "folderlink.bmp" << false;
    QTest::newRow("broken link") << "broken.bmp" << false;
    QTest::newRow("fifo, without blocking") << "fifo.bmp" << false;
    QTest::newRow("socket") << "socket.bmp" << false;
    QTest::newRow("device") << "/dev/null" << false;
    QTest::newRow("missing") << "missing.bmp" << false;
    // The trailing slash asks for a folder, so the path does not resolve although picture.bmp
    // exists.
    QTest::newRow("a file taken as a folder") << "picture.bmp/" << false;
    QTest::newRow("empty path") << "" << false;
}

void tst_FileExists::counts() {
    QFETCH(QString, name);
    QFETCH(bool, exists);
    // The empty name is passed on as it is, since In("") would give the fixture folder itself and
    // test a folder instead.
    const QString path = name.isEmpty() || name.startsWith(u'/') ? name : In(name);
    QCOMPARE(sys::FileExists(path), exists);
}

QTEST_GUILESS_MAIN(tst_FileExists)
#include "tst_FileExists.moc"
