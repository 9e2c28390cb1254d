/*
 * Checks which folder the open and save dialogs start in: on a first start, with folders
 * remembered from before, after pictures are opened or saved, and across a restart through the
 * settings file. Before each test or table row, HOME and XDG_CONFIG_HOME are pointed at a new
 * temporary home, and the tests make the folders they need below it. The tables hold only names
 * relative to that home, because Qt Test fills a table before the home of its rows exists.
 */
#include "files/StartFolders.h"
#include "settings/RememberedFolders.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using files::FirstStartFolder;
using files::StartFolders;
using settings::KeepRememberedFolders;
using settings::ReadRememberedFolders;
using settings::RememberedFolders;
using settings::SetSettingsFilePathForTesting;

// Each test runs in a home of its own, with a configuration folder of its
// own (where the desktop's list of user folders lives).
class tst_StartFolders : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void firstStartFolder_data();
    void firstStartFolder();
    void dialogsStartWhereTheUserWas_data();
    void dialogsStartWhereTheUserWas();
    void eachChangeIsKeptOnce();
    void foldersLastOverARestart();

private:
    // An empty name gives the home itself, without a trailing slash, so a table row can expect the
    // home by leaving the name empty.
    QString Home(const QString& name = QString()) const {
        return name.isEmpty() ? home_ : home_ + u'/' + name;
    }
    // QVERIFY cannot be used in a function that returns a value. A failure therefore comes back as
    // a text that equals no real path, and a comparison using it fails with the path in its
    // message.
    QString MakeFolder(const QString& name) {
        const QString path = Home(name);
        return QDir().mkpath(path) ? path : QStringLiteral("<could not make %1>").arg(path);
    }

    QByteArray savedHome_;
    QByteArray savedConfig_;
    std::unique_ptr<QTemporaryDir> dir_;
    QString home_;
};

void tst_StartFolders::initTestCase() {
    savedHome_ = qgetenv("HOME");
    savedConfig_ = qgetenv("XDG_CONFIG_HOME");
}

void tst_StartFolders::cleanupTestCase() {
    qputenv("HOME", savedHome_);
    // qgetenv gives a null array for a variable that was not set, as against an empty one for a
    // variable set to nothing. Only the null case removes the variable again.
    if (savedConfig_.isNull()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", savedConfig_);
}

void tst_StartFolders::init() {
    // Assigning the new folder deletes the one of the test before, so nothing a test leaves behind
    // reaches the next.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // The home lies one level below the temporary folder, so a test can remove the home while the
    // working folder stays in place.
    home_ = QDir(dir_->path()).canonicalPath() + QStringLiteral("/home");
    // Making .config makes the home above it as well.
    QVERIFY(QDir().mkpath(home_ + QStringLiteral("/.config")));
    qputenv("HOME", QFile::encodeName(home_));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_ + QStringLiteral("/.config")));
    // The working folder is never where a dialog starts; make it different
    // from every folder a test expects.
    QVERIFY(QDir::setCurrent(dir_->path()));
}

void tst_StartFolders::cleanup() { SetSettingsFilePathForTesting(QString()); }

void tst_StartFolders::firstStartFolder_data() {
    QTest::addColumn<QString>("made");         // folder made under the home; empty: none
    QTest::addColumn<QByteArray>("userDirs");  // the desktop's list of user folders
    QTest::addColumn<bool>("homeExists");
    QTest::addColumn<QString>("expected");  // under the home; "/" for the root folder

    QTest::newRow("Pictures") << "Pictures" << QByteArray() << true << "Pictures";
    QTest::newRow("no Pictures: home") << QString() << QByteArray() << true << QString();
    QTest::newRow("Pictures is a file: home")
        << "<file>Pictures" << QByteArray() << true << QString();
    QTest::newRow("the desktop's own name")
        << "画像" << QByteArray("XDG_PICTURES_DIR=\"$HOME/画像\"\n") << true << "画像";
    // Pictures exists here and is still not used: once the desktop's list names a folder, a
    // missing one leads to the home.
    QTest::newRow("the desktop's folder missing: home")
        << "Pictures" << QByteArray("XDG_PICTURES_DIR=\"$HOME/画像\"\n") << true << QString();
    QTest::newRow("no home: the root folder") << QString() << QByteArray() << false << "/";
}

void tst_StartFolders::firstStartFolder() {
    QFETCH(QString, made);
    QFETCH(QByteArray, userDirs);
    QFETCH(bool, homeExists);
    QFETCH(QString, expected);

    if (made.startsWith(QStringLiteral("<file>"))) {
        QFile file(Home(made.mid(6)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (!made.isEmpty()) {
        MakeFolder(made);
    }
    if (!userDirs.isEmpty()) {
        // The file is closed at the end of this block, so its text is on disk before
        // FirstStartFolder is called.
        QFile list(Home(QStringLiteral(".config/user-dirs.dirs")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(userDirs);
    }
    // Comes after the other preparations, as it takes away the home with everything in it, .config
    // included.
    if (!homeExists) QVERIFY(QDir(Home()).removeRecursively());

    const QString want = expected == u"/" ? QStringLiteral("/") : Home(expected);
    QCOMPARE(FirstStartFolder(), want);
    // With nothing remembered, both dialogs must start in the same folder as FirstStartFolder
    // gives.
    QCOMPARE(StartFolders().ForOpening(), want);
    QCOMPARE(StartFolders().ForSaving(), want);
}

// The rows pin two fallbacks. Saving tries the last save's folder, then that of the last opened
// picture, then the first start folder. Opening tries its own folder, then the first start folder,
// and does not turn to the save folder: "saved only" opens in Pictures but saves in patterns.
void tst_StartFolders::dialogsStartWhereTheUserWas_data() {
    // Folders by name under the home: "gone" is never made; "" means none.
    QTest::addColumn<QString>("opened");  // folder of the last picture opened or dropped
    QTest::addColumn<QString>("saved");   // folder of the last save
    QTest::addColumn<QString>("openIn");
    QTest::addColumn<QString>("saveIn");

    QTest::newRow("nothing yet") << ""
                                 << ""
                                 << "Pictures"
                                 << "Pictures";
    QTest::newRow("opened only: save beside it") << "photos"
                                                 << ""
                                                 << "photos"
                                                 << "photos";
    QTest::newRow("opened and saved") << "photos"
                                      << "patterns"
                                      << "photos"
                                      << "patterns";
    QTest::newRow("saved only") << ""
                                << "patterns"
                                << "Pictures"
                                << "patterns";
    QTest::newRow("opened folder gone") << "gone"
                                        << "patterns"
                                        << "Pictures"
                                        << "patterns";
    QTest::newRow("saved folder gone") << "photos"
                                       << "gone"
                                       << "photos"
                                       << "photos";
    QTest::newRow("both gone") << "gone"
                               << "gone"
                               << "Pictures"
                               << "Pictures";
}

void tst_StartFolders::dialogsStartWhereTheUserWas() {
    QFETCH(QString, opened);
    QFETCH(QString, saved);
    QFETCH(QString, openIn);
    QFETCH(QString, saveIn);
    // With this folder made and no desktop list written, the first start folder is Pictures, which
    // the rows name as the last resort.
    MakeFolder(QStringLiteral("Pictures"));
    for (const char* name : {"photos", "patterns"}) MakeFolder(QString::fromLatin1(name));
    // An empty name must stay empty. Home would turn it into the home folder, which exists and
    // would count as a remembered one.
    auto under = [this](const QString& name) { return name.isEmpty() ? name : Home(name); };

    // As remembered from an earlier run ...
    const StartFolders remembered(under(opened), under(saved));
    QCOMPARE(remembered.ForOpening(), Home(openIn));
    QCOMPARE(remembered.ForSaving(), Home(saveIn));

    // ... and as met in this one.
    StartFolders session;
    // Here the object is given a file's path and has to take the folder from it, while the
    // constructor above got the folders themselves. For "gone" the path lies in a folder that does
    // not exist.
    if (!opened.isEmpty()) session.Opened(Home(opened + QStringLiteral("/picture.bmp")));
    if (!saved.isEmpty()) session.Saved(Home(saved + QStringLiteral("/pattern.bmp")));
    QCOMPARE(session.ForOpening(), Home(openIn));
    QCOMPARE(session.ForSaving(), Home(saveIn));
}

void tst_StartFolders::eachChangeIsKeptOnce() {
    const QString photos = MakeFolder(QStringLiteral("photos"));
    const QString patterns = MakeFolder(QStringLiteral("patterns"));
    QStringList kept;
    // The callback gets both folders on every change, so one entry such as "photos|patterns" shows
    // the whole state at that moment.
    StartFolders folders({}, {}, [&kept](const QString& open, const QString& save) {
        kept.append(open + u'|' + save);
    });

    folders.Opened(photos + QStringLiteral("/a.bmp"));
    folders.Opened(photos + QStringLiteral("/b.jpg"));  // the same folder: nothing new
    folders.Saved(patterns + QStringLiteral("/tile.bmp"));
    folders.Opened(QString());  // a cancelled dialog
    // A relative name is taken where it stands now.
    QVERIFY(QDir::setCurrent(photos));
    // Seen from photos, this is the patterns folder beside it. The result must be the absolute
    // path, as a relative one would change its meaning with the working folder.
    folders.Opened(QStringLiteral("../patterns/c.bmp"));

    // Five calls leave three entries: the first opening, the save, and the opening from patterns.
    // The second picture from photos and the empty name add none.
    QCOMPARE(kept,
             (QStringList{photos + u'|', photos + u'|' + patterns, patterns + u'|' + patterns}));
    QCOMPARE(folders.OpenFolder(), patterns);
    QCOMPARE(folders.SaveFolder(), patterns);
}

// Opened, dropped and saved in one run; the next run starts where it ended.
void tst_StartFolders::foldersLastOverARestart() {
    SetSettingsFilePathForTesting(Home(QStringLiteral("prismule.ini")));
    const QString first = MakeFolder(QStringLiteral("first"));
    const QString dropped = MakeFolder(QStringLiteral("dropped"));
    const QString saved = MakeFolder(QStringLiteral("saved"));
    auto keep = [](const QString& open, const QString& save) {
        // QVERIFY returns only from this lambda. A failed write is recorded as a test failure, but
        // the code that called it runs on.
        QVERIFY(KeepRememberedFolders({open, save}));
    };
    // Stands in for a program start: it reads what the settings file holds at this moment and
    // builds a new object that keeps its changes there too.
    auto started = [&keep] {
        const RememberedFolders read = ReadRememberedFolders();
        return StartFolders(read.open, read.save, keep);
    };

    {
        StartFolders run = started();
        run.Opened(first + QStringLiteral("/a.bmp"));
        // The first object is still alive here, so this passes only if the change was written when
        // it happened and not at the end of the run.
        QCOMPARE(started().ForSaving(), first);  // a restart now saves beside the opened picture
        run.Opened(dropped + QStringLiteral("/b.bmp"));
        run.Saved(saved + QStringLiteral("/c.bmp"));
    }
    const StartFolders next = started();
    // The folder opened last counts: dropped has replaced first.
    QCOMPARE(next.ForOpening(), dropped);
    QCOMPARE(next.ForSaving(), saved);
}

QTEST_GUILESS_MAIN(tst_StartFolders)
#include "tst_StartFolders.moc"
