#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "DialogDriver.h"
#include "MainWindowProbe.h"
#include "app/StartArguments.h"
#include "app/frmMain.h"
#include "files/mdlDialog.h"
#include "settings/Settings.h"
#include "surface/MsgBox.h"

using app::frmMain;

namespace {

QImage Small() {
    QImage image(12, 9, QImage::Format_RGB32);
    image.fill(qRgb(30, 140, 220));
    return image;
}

}  // namespace

// Where the main window's open and save dialogs start, over the commands a
// user runs (open, drop, the command line, save) and over a restart. Each
// test has a home of its own with a Pictures folder, and works in another
// folder, where no dialog may start.
class tst_DialogFolders : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void dialogsStartWhereTheUserWas();
    void refusedOrCancelledCommandsMoveNoFolder_data();
    void refusedOrCancelledCommandsMoveNoFolder();
    void foldersThatCannotBeKeptAreToldOnce();

private:
    QString Home(const QString& name) const { return home_ + u'/' + name; }
    // A folder under the home holding picture.bmp and notes.bmp (no picture).
    QString Folder(const QString& name) {
        const QString folder = Home(name);
        if (!QDir().mkpath(folder)) return {};
        if (!Small().save(folder + QStringLiteral("/picture.bmp"), "BMP")) return {};
        QFile notes(folder + QStringLiteral("/notes.bmp"));
        if (!notes.open(QIODevice::WriteOnly) || notes.write("no picture") < 0) return {};
        return folder;
    }

    // The folder the open or the save dialog starts in; the dialog is then
    // cancelled, or given `choose` (a full path) when there is one.
    static QString DialogFolder(frmMain& form, bool save, const QString& choose = QString()) {
        const char* name = save ? mdlDialog::kSaveDialogName : mdlDialog::kOpenDialogName;
        QString folder = QStringLiteral("<no dialog>");
        DialogDriver driver;
        driver.Then(
            "the dialog", [name](QWidget* w) { return AsFileDialog(w, name); },
            [name, choose, &folder](QWidget* w) {
                QFileDialog* dialog = AsFileDialog(w, name);
                folder = dialog->directory().absolutePath();
                if (choose.isEmpty()) {
                    dialog->reject();
                } else {
                    TypeName(dialog, choose);
                    ClickAccept(dialog);
                }
            });
        MainWindowProbe w(form);
        (save ? w.mnuFileSaveas : w.mnuFileOpen)->trigger();
        if (!driver.AllWell()) return driver.Problems();
        return folder;
    }

    static void Drop(frmMain& form, const QString& file) {
        emit MainWindowProbe(form).Picture1m->OLEDragDrop({file});
    }

    QByteArray savedHome_;
    QByteArray savedConfig_;
    std::unique_ptr<QTemporaryDir> dir_;
    QString home_;
};

void tst_DialogFolders::initTestCase() {
    savedHome_ = qgetenv("HOME");
    savedConfig_ = qgetenv("XDG_CONFIG_HOME");
}

void tst_DialogFolders::cleanupTestCase() {
    qputenv("HOME", savedHome_);
    if (savedConfig_.isNull()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", savedConfig_);
}

void tst_DialogFolders::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    home_ = QDir(dir_->path()).canonicalPath() + QStringLiteral("/home");
    QVERIFY(QDir().mkpath(Home(QStringLiteral(".config"))));
    QVERIFY(QDir().mkpath(Home(QStringLiteral("Pictures"))));
    qputenv("HOME", QFile::encodeName(home_));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Home(QStringLiteral(".config"))));
    const QString working = dir_->filePath(QStringLiteral("working"));
    QVERIFY(QDir().mkpath(working));
    QVERIFY(QDir::setCurrent(working));
    settings::SetSettingsFilePathForTesting(Home(QStringLiteral("prismule.ini")));
}

void tst_DialogFolders::cleanup() { settings::SetSettingsFilePathForTesting(QString()); }

// One user's road over two runs of the program.
void tst_DialogFolders::dialogsStartWhereTheUserWas() {
    const QString pictures = Home(QStringLiteral("Pictures"));
    const QString dropped = Folder(QStringLiteral("dropped"));
    const QString chosen = Folder(QStringLiteral("chosen"));
    const QString patterns = Folder(QStringLiteral("patterns"));
    const QString named = Folder(QStringLiteral("named on the command line"));
    surface::MsgBoxRecorder messages;
    {
        frmMain form;
        MainWindowProbe w(form);
        // The very first start: the Pictures folder, for both.
        QCOMPARE(DialogFolder(form, false), pictures);
        w.Picture2->SetPicture({Small(), false});
        QCOMPARE(DialogFolder(form, true), pictures);

        // A drop: both dialogs start beside the dropped picture.
        Drop(form, dropped + QStringLiteral("/picture.bmp"));
        QVERIFY(!w.Picture1->Picture().IsEmpty());
        QCOMPARE(DialogFolder(form, false), dropped);
        QCOMPARE(DialogFolder(form, true), dropped);

        // A picture opened through the dialog elsewhere.
        QCOMPARE(DialogFolder(form, false, chosen + QStringLiteral("/picture.bmp")), dropped);
        QCOMPARE(DialogFolder(form, false), chosen);

        // A save: the save dialog starts there from now on, the open one stays.
        QCOMPARE(DialogFolder(form, true, patterns + QStringLiteral("/tile.bmp")), chosen);
        QVERIFY(QFileInfo::exists(patterns + QStringLiteral("/tile.bmp")));
        QCOMPARE(DialogFolder(form, true), patterns);
        QCOMPARE(DialogFolder(form, false), chosen);
    }
    {
        // The next start, with a picture named on the command line.
        frmMain form;
        MainWindowProbe w(form);
        QCOMPARE(DialogFolder(form, false), chosen);
        w.Picture2->SetPicture({Small(), false});
        QCOMPARE(DialogFolder(form, true), patterns);
        form.OpenAtStart(app::ReadStartArguments(
            {QStringLiteral("prismule"), named + QStringLiteral("/picture.bmp")}));
        QVERIFY(!w.Picture1->Picture().IsEmpty());
        QCOMPARE(DialogFolder(form, false), named);
        QCOMPARE(DialogFolder(form, true), patterns);
    }
    {
        // The folders gone: the Pictures folder again, never the working folder.
        QVERIFY(QDir(named).removeRecursively());
        QVERIFY(QDir(patterns).removeRecursively());
        frmMain form;
        MainWindowProbe w(form);
        w.Picture2->SetPicture({Small(), false});
        QCOMPARE(DialogFolder(form, false), pictures);
        QCOMPARE(DialogFolder(form, true), pictures);
    }
    QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.shown.value(0).prompt));
}

void tst_DialogFolders::refusedOrCancelledCommandsMoveNoFolder_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("a dropped file that is no picture") << "drop notes";
    QTest::newRow("a dropped file that is not there") << "drop missing";
    QTest::newRow("an opened file that is no picture") << "open notes";
    QTest::newRow("a file on the command line that is no picture") << "start notes";
    QTest::newRow("a file on the command line that is not there") << "start missing";
    QTest::newRow("a save that is refused") << "save too large an icon";
}

// Only a picture that was opened, or saved, moves a dialog's folder.
void tst_DialogFolders::refusedOrCancelledCommandsMoveNoFolder() {
    QFETCH(QString, command);
    const QString before = Folder(QStringLiteral("before"));
    const QString elsewhere = Folder(QStringLiteral("elsewhere"));
    surface::MsgBoxRecorder messages;
    frmMain form;
    MainWindowProbe w(form);
    w.Picture2->SetPicture({Small(), false});
    Drop(form, before + QStringLiteral("/picture.bmp"));
    QCOMPARE(DialogFolder(form, true, before + QStringLiteral("/saved.bmp")), before);
    QVERIFY(messages.shown.isEmpty());

    const QString file = elsewhere + (command.endsWith(u"missing") ? QStringLiteral("/missing.bmp")
                                                                   : QStringLiteral("/notes.bmp"));
    if (command.startsWith(u"drop")) {
        Drop(form, file);
    } else if (command.startsWith(u"open")) {
        QCOMPARE(DialogFolder(form, false, file), before);
    } else if (command.startsWith(u"start")) {
        form.OpenAtStart(app::ReadStartArguments({QStringLiteral("prismule"), file}));
    } else {
        // A picture from an icon file is saved as an icon, which holds 256
        // pixels a side at most.
        QImage large(300, 300, QImage::Format_RGB32);
        large.fill(qRgb(1, 2, 3));
        w.Picture2->SetPicture({large, true});
        QCOMPARE(DialogFolder(form, true, elsewhere + QStringLiteral("/large.ico")), before);
        QVERIFY(!QFileInfo::exists(elsewhere + QStringLiteral("/large.ico")));
    }
    QCOMPARE(messages.shown.size(), command.startsWith(u"drop missing") ? 0 : 1);

    QCOMPARE(DialogFolder(form, false), before);
    QCOMPARE(DialogFolder(form, true), before);
    frmMain restarted;
    MainWindowProbe(restarted).Picture2->SetPicture({Small(), false});
    QCOMPARE(DialogFolder(restarted, false), before);
    QCOMPARE(DialogFolder(restarted, true), before);
}

// A settings file that cannot be written (here its "folder" is a file):
// the first picture opened says once that the folders hold for this run
// only, after the command and under the default pointer; later opens, drops
// and saves say nothing, and the dialogs still follow the user.
void tst_DialogFolders::foldersThatCannotBeKeptAreToldOnce() {
    const QString blocker = Home(QStringLiteral("not a folder"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
    file.close();
    const QString settingsFile = blocker + QStringLiteral("/prismule.ini");
    settings::SetSettingsFilePathForTesting(settingsFile);
    const QString first = Folder(QStringLiteral("first"));
    const QString second = Folder(QStringLiteral("second"));
    const QString saved = Folder(QStringLiteral("saved"));
    surface::MsgBoxRecorder messages;
    frmMain form;
    MainWindowProbe w(form);

    Drop(form, first + QStringLiteral("/picture.bmp"));
    QVERIFY(!w.Picture1->Picture().IsEmpty());
    QCOMPARE(messages.shown.size(), 1);
    const surface::MsgBoxRecorder::Shown told = messages.shown.first();
    QCOMPARE(told.style, int(surface::vbCritical));
    QVERIFY2(told.prompt.contains(settingsFile), qPrintable(told.prompt));
    QVERIFY(told.prompt.contains(QStringLiteral("ﾌﾟﾛｸﾞﾗﾑを終了するまでの間だけ")));
    QVERIFY(!told.underHourglass);
    QCOMPARE(DialogFolder(form, false), first);

    QCOMPARE(DialogFolder(form, false, second + QStringLiteral("/picture.bmp")), first);
    QCOMPARE(DialogFolder(form, false), second);
    w.Picture2->SetPicture({Small(), false});
    QCOMPARE(DialogFolder(form, true, saved + QStringLiteral("/pattern.bmp")), second);
    QCOMPARE(DialogFolder(form, true), saved);
    QCOMPARE(messages.shown.size(), 1);
}

QTEST_MAIN(tst_DialogFolders)
#include "tst_DialogFolders.moc"
