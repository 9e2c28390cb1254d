#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "DialogDriver.h"
#include "MainWindowProbe.h"
#include "app/StartArguments.h"
#include "app/frmMain.h"
#include "files/mdlDialog.h"
#include "settings/Settings.h"
#include "surface/MsgBox.h"
#include "surface/PictureBox.h"
#include "surface/ScrollBar.h"
#include "viewport/clsScrWindow.h"

using surface::PictureBox;

namespace {

// A picture whose every pixel differs from its neighbours, so that a wrong
// size, offset or orientation shows.
QImage Pattern(int width, int height, QRgb base) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(
                x, y,
                qRgb((qRed(base) + 7 * x) & 0xFF, (qGreen(base) + 5 * y) & 0xFF, qBlue(base)));
    return image;
}

// Point's colour (0x00BBGGRR) as a QRgb.
QRgb FromPoint(long colour) {
    return qRgb(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

// The source pane of the main window: a bordered frame holding a
// self-sizing picture box, and its scroll window with bars on the window.
struct SourcePane {
    app::frmMain form;
    MainWindowProbe w{form};
    PictureBox* Picture1m = w.Picture1m;
    PictureBox* Picture1 = w.Picture1;
    viewport::clsScrWindow& ScrWindow1 = form.ScrWindow1;

    SourcePane() { form.show(); }

    // Files dropped from the file manager, as the picture box reports them.
    void Drop(const QStringList& files) { emit Picture1->OLEDragDrop(files); }

    // What a drag from the file manager meets at a point of the window's
    // client area: the widget the toolkit finds there, the enter, a move and
    // the drop. The drop's action is left in `taken` (IgnoreAction when it
    // was refused).
    struct Delivered {
        QString receiver;
        Qt::DropAction proposed = Qt::IgnoreAction;
        bool entered = false;
        Qt::DropAction taken = Qt::IgnoreAction;
    };
    Delivered DragFiles(QPoint at, const QStringList& files, Qt::DropActions offered,
                        Qt::KeyboardModifiers held = Qt::NoModifier) {
        QWidget* target = form.Client()->childAt(at);
        Delivered delivered;
        if (!target) return delivered;
        delivered.receiver = target->objectName();
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& file : files) urls << QUrl::fromLocalFile(file);
        data.setUrls(urls);
        const QPoint local = target->mapFrom(form.Client(), at);
        QDragEnterEvent enter(local, offered, &data, Qt::LeftButton, held);
        delivered.proposed = enter.proposedAction();
        QApplication::sendEvent(target, &enter);
        delivered.entered = enter.isAccepted();
        if (!delivered.entered) return delivered;
        QDragMoveEvent move(local, offered, &data, Qt::LeftButton, held);
        QApplication::sendEvent(target, &move);
        if (!move.isAccepted()) return delivered;
        QDropEvent drop(QPointF(local), offered, &data, Qt::LeftButton, held);
        QApplication::sendEvent(target, &drop);
        if (drop.isAccepted()) delivered.taken = drop.dropAction();
        return delivered;
    }

    // The bars show exactly where the picture does not fit and reach its far
    // edge.
    void VerifyBarsFollow() const {
        const surface::ScrollBar* h = ScrWindow1.hscrBar();
        const surface::ScrollBar* v = ScrWindow1.vscrBar();
        const float width = Picture1->Width(), height = Picture1->Height();
        QCOMPARE(h->Visible(), width > Picture1m->ScaleWidth());
        QCOMPARE(v->Visible(), height > Picture1m->ScaleHeight());
        QCOMPARE(h->Max(), h->Visible() ? qRound(width - Picture1m->ScaleWidth()) : 0);
        QCOMPARE(v->Max(), v->Visible() ? qRound(height - Picture1m->ScaleHeight()) : 0);
    }
};

}  // namespace

// Opening a picture file and dropping files onto the source picture.
class tst_OpenAndDrop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void loadsAtItsOwnSize_data();
    void loadsAtItsOwnSize();
    void dropTakesTheFirstFile_data();
    void dropTakesTheFirstFile();
    void nothingToLoad_data();
    void nothingToLoad();
    void openCancelledLoadsNothing();
    void badFileIsReported_data();
    void badFileIsReported();
    void fileThatEndsEarlyIsShownAndTold_data();
    void fileThatEndsEarlyIsShownAndTold();
    void dropLandsOnTheWholeSourcePane_data();
    void dropLandsOnTheWholeSourcePane();
    void dropIsAlwaysACopy_data();
    void dropIsAlwaysACopy();
    void startOpensTheNamedFile_data();
    void startOpensTheNamedFile();

private:
    QString In(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    void Save(const QImage& image, const QString& name, const char* format) {
        QImageWriter writer(In(name), format);
        if (qstrcmp(format, "jpg") == 0) writer.setQuality(100);
        QVERIFY2(writer.write(image), qPrintable(writer.errorString()));
    }
    void Write(const QString& name, const QByteArray& bytes) {
        QFile file(In(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Runs the open command, choosing `path` in the dialog as a user does:
    // every file shown, then the name typed.
    static void OpenThroughDialog(SourcePane& pane, const QString& path, QString* problems) {
        const char* name = mdlDialog::kOpenDialogName;
        const QString fileName = QFileInfo(path).fileName();
        DialogDriver driver;
        driver
            .Then(
                "open dialog", [name](QWidget* w) { return AsFileDialog(w, name); },
                [name, path](QWidget* w) {
                    QFileDialog* dialog = AsFileDialog(w, name);
                    dialog->setDirectory(QFileInfo(path).absolutePath());
                    ChooseFileType(dialog, FileTypes(dialog).size() - 1);  // 全てのﾌｧｲﾙ
                })
            .Then(
                "file listed",
                [name, fileName](QWidget* w) {
                    QFileDialog* dialog = AsFileDialog(w, name);
                    return dialog && ListedNames(dialog).contains(fileName);
                },
                [name, fileName](QWidget* w) {
                    QFileDialog* dialog = AsFileDialog(w, name);
                    TypeName(dialog, fileName);
                    ClickAccept(dialog);
                });
        pane.w.mnuFileOpen->trigger();
        *problems = driver.AllWell() ? QString() : driver.Problems();
    }

    QTemporaryDir dir_;
    QImage jpeg_, bmp_, ico_, wide_;
};

void tst_OpenAndDrop::initTestCase() {
    QVERIFY(dir_.isValid());
    jpeg_ = QImage(200, 150, QImage::Format_RGB32);
    jpeg_.fill(qRgb(40, 120, 200));  // flat, so the lossy file keeps its colour
    Save(jpeg_, "photo.jpg", "jpg");
    bmp_ = Pattern(64, 48, qRgb(10, 20, 30));
    Save(bmp_, "picture.bmp", "bmp");
    ico_ = Pattern(32, 32, qRgb(200, 100, 50));
    Save(ico_, "icon.ico", "ico");
    wide_ = Pattern(400, 40, qRgb(90, 0, 160));  // wider than the source pane
    Save(wide_, "wide.bmp", "bmp");
    Save(bmp_, ".hidden.bmp", "bmp");
    QVERIFY(QDir(dir_.path()).mkdir("folder.bmp"));
    QCOMPARE(::mkfifo(QFile::encodeName(In("fifo.bmp")).constData(), 0600), 0);
    QVERIFY(QFile::link(In("gone.bmp"), In("broken.bmp")));
    Write("empty.jpg", {});
    Write("notes.jpg", "these are notes, not a picture\n");
    QBuffer png;
    QVERIFY(png.open(QIODevice::WriteOnly));
    QVERIFY(Pattern(96, 96, qRgb(5, 60, 120)).save(&png, "PNG"));
    const QByteArray whole = png.data();
    Write("cut.png", whole.left(whole.size() / 2));
    QByteArray damaged = whole;
    const qsizetype data = damaged.indexOf("IDAT");
    for (qsizetype i = data + 100; i < data + 140; ++i) damaged[i] = char(damaged[i] ^ 0x5A);
    Write("damaged.png", damaged);
    QVERIFY(QDir::setCurrent(dir_.path()));
    // The folders the dialogs start in are kept in a settings file of the test's own.
    settings::SetSettingsFilePathForTesting(In("prismule.ini"));
}

void tst_OpenAndDrop::loadsAtItsOwnSize_data() {
    QTest::addColumn<bool>("drop");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QImage>("expected");
    QTest::addColumn<int>("tolerance");  // per channel, for the lossy format
    struct File {
        const char* name;
        QImage image;
        int tolerance;
    };
    for (bool drop : {false, true}) {
        for (const File& file : {File{"photo.jpg", jpeg_, 3}, File{"picture.bmp", bmp_, 0},
                                 File{"icon.ico", ico_, 0}, File{"wide.bmp", wide_, 0}}) {
            QTest::addRow("%s %s", drop ? "drop" : "open", file.name)
                << drop << QString::fromLatin1(file.name) << file.image << file.tolerance;
        }
    }
}

// The picture appears at its own size with its own pixels, and the source
// pane's bars follow the new size.
void tst_OpenAndDrop::loadsAtItsOwnSize() {
    QFETCH(bool, drop);
    QFETCH(QString, name);
    QFETCH(QImage, expected);
    QFETCH(int, tolerance);
    SourcePane pane;
    surface::MsgBoxRecorder messages;
    if (drop) {
        pane.Drop({In(name)});
    } else {
        QString problems;
        OpenThroughDialog(pane, In(name), &problems);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(pane.Picture1->Picture().image.size(), expected.size());
    QCOMPARE(pane.Picture1->ScaleWidth(), float(expected.width()));
    QCOMPARE(pane.Picture1->ScaleHeight(), float(expected.height()));
    for (int y = 0; y < expected.height(); y += 7) {
        for (int x = 0; x < expected.width(); x += 5) {
            const QRgb shown = FromPoint(pane.Picture1->Point(float(x), float(y)));
            const QRgb want = expected.pixel(x, y);
            QVERIFY2(qAbs(qRed(shown) - qRed(want)) <= tolerance &&
                         qAbs(qGreen(shown) - qGreen(want)) <= tolerance &&
                         qAbs(qBlue(shown) - qBlue(want)) <= tolerance,
                     qPrintable(QStringLiteral("pixel %1,%2: %3 instead of %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(shown, 0, 16)
                                    .arg(want, 0, 16)));
        }
    }
    pane.VerifyBarsFollow();
}

void tst_OpenAndDrop::dropTakesTheFirstFile_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QSize>("size");
    QTest::newRow("bitmap first") << QStringList{"picture.bmp", "photo.jpg", "icon.ico"}
                                  << QSize(64, 48);
    QTest::newRow("icon first") << QStringList{"icon.ico", "picture.bmp", "photo.jpg"}
                                << QSize(32, 32);
    // The first one alone decides, even when a later one would load.
    QTest::newRow("folder first") << QStringList{"folder.bmp", "picture.bmp", "photo.jpg"}
                                  << QSize(1, 1);
}

void tst_OpenAndDrop::dropTakesTheFirstFile() {
    QFETCH(QStringList, names);
    QFETCH(QSize, size);
    SourcePane pane;
    QStringList files;
    for (const QString& name : names) files.append(In(name));
    pane.Drop(files);
    QCOMPARE(QSize(qRound(pane.Picture1->ScaleWidth()), qRound(pane.Picture1->ScaleHeight())),
             size);
    pane.VerifyBarsFollow();
}

void tst_OpenAndDrop::nothingToLoad_data() {
    QTest::addColumn<QStringList>("files");
    QTest::newRow("folder") << QStringList{In("folder.bmp")};
    QTest::newRow("hidden file") << QStringList{In(".hidden.bmp")};
    QTest::newRow("fifo") << QStringList{In("fifo.bmp")};
    QTest::newRow("missing") << QStringList{In("missing.bmp")};
    QTest::newRow("broken link") << QStringList{In("broken.bmp")};
    QTest::newRow("no files") << QStringList{};
}

// Nothing is loaded and nothing said (a FIFO must not block), yet the pane
// is laid out again: a picture given to the box behind the pane's back gets
// its bars.
void tst_OpenAndDrop::nothingToLoad() {
    QFETCH(QStringList, files);
    SourcePane pane;
    surface::MsgBoxRecorder messages;
    pane.Picture1->SetPicture({wide_, false});
    QVERIFY(!pane.ScrWindow1.hscrBar()->Visible());
    pane.Drop(files);
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(pane.Picture1->Picture().image, wide_);
    QVERIFY(pane.ScrWindow1.hscrBar()->Visible());
    pane.VerifyBarsFollow();
}

void tst_OpenAndDrop::openCancelledLoadsNothing() {
    SourcePane pane;
    surface::MsgBoxRecorder messages;
    pane.Picture1->SetPicture({wide_, false});
    DialogDriver driver;
    driver.Then(
        "open dialog", [](QWidget* w) { return AsFileDialog(w, mdlDialog::kOpenDialogName); },
        [](QWidget* w) { AsFileDialog(w, mdlDialog::kOpenDialogName)->reject(); });
    pane.w.mnuFileOpen->trigger();
    QVERIFY2(driver.AllWell(), qPrintable(driver.Problems()));
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(pane.Picture1->Picture().image, wide_);
    QVERIFY(pane.ScrWindow1.hscrBar()->Visible());
    pane.VerifyBarsFollow();
}

void tst_OpenAndDrop::badFileIsReported_data() {
    QTest::addColumn<bool>("drop");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    for (bool drop : {false, true}) {
        const char* how = drop ? "drop" : "open";
        QTest::addRow("%s zero bytes", how) << drop << "empty.jpg"
                                            << "対応していない画像形式です";
        QTest::addRow("%s text named .jpg", how) << drop << "notes.jpg"
                                                 << "対応していない画像形式です";
        QTest::addRow("%s cut short", how) << drop << "cut.png"
                                           << "画像のﾃﾞｰﾀが途中で終わっています";
        QTest::addRow("%s damaged", how) << drop << "damaged.png"
                                         << "画像のﾃﾞｰﾀが壊れています";
    }
}

// A file that is no picture: one critical message naming the file and, in
// Japanese, why; the picture shown before stays.
void tst_OpenAndDrop::badFileIsReported() {
    QFETCH(bool, drop);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    SourcePane pane;
    surface::MsgBoxRecorder messages;
    pane.Drop({In("picture.bmp")});
    const QImage before = pane.Picture1->Picture().image;
    if (drop) {
        pane.Drop({In(name)});
    } else {
        QString problems;
        OpenThroughDialog(pane, In(name), &problems);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }
    QCOMPARE(messages.shown.size(), 1);
    const surface::MsgBoxRecorder::Shown& shown = messages.shown.first();
    QCOMPARE(shown.style, int(surface::vbCritical));
    QCOMPARE(shown.title, QStringLiteral("Prismule"));
    // The file on the first line, then the reason.
    const QStringList lines = shown.prompt.split(u'\n');
    QCOMPARE(lines.first(), In(name));
    QVERIFY2(lines.size() > 1 && !lines[1].trimmed().isEmpty(), qPrintable(shown.prompt));
    QCOMPARE(lines.mid(1),
             (QStringList{QStringLiteral("画像として読み込めません"), u'(' + reason + u')'}));
    QVERIFY(!shown.underHourglass);
    QCOMPARE(pane.form.MousePointer(), int(surface::vbDefault));
    QCOMPARE(pane.Picture1->Picture().image, before);
    pane.VerifyBarsFollow();
}

void tst_OpenAndDrop::fileThatEndsEarlyIsShownAndTold_data() {
    QTest::addColumn<bool>("drop");
    QTest::newRow("open") << false;
    QTest::newRow("drop") << true;
}

// A BMP file still being written, 60 % of its rows there: the picture is
// shown at its full size and one warning names the file and says how many
// of its rows the file held.
void tst_OpenAndDrop::fileThatEndsEarlyIsShownAndTold() {
    QFETCH(bool, drop);
    const QImage picture = Pattern(40, 30, qRgb(10, 20, 30));
    Save(picture, QStringLiteral("growing.bmp"), "bmp");
    QFile file(In(QStringLiteral("growing.bmp")));
    QVERIFY(file.open(QIODevice::ReadWrite));
    constexpr qint64 kRowBytes = 40 * 3;
    QVERIFY(file.resize(54 + 18 * kRowBytes));
    file.close();
    SourcePane pane;
    surface::MsgBoxRecorder messages;
    if (drop) {
        pane.Drop({In(QStringLiteral("growing.bmp"))});
    } else {
        QString problems;
        OpenThroughDialog(pane, In(QStringLiteral("growing.bmp")), &problems);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }
    QCOMPARE(pane.Picture1->Picture().image.size(), picture.size());
    QCOMPARE(pane.Picture1->Picture().image.copy(0, 12, 40, 18), picture.copy(0, 12, 40, 18));
    QCOMPARE(messages.shown.size(), 1);
    const surface::MsgBoxRecorder::Shown& shown = messages.shown.first();
    QCOMPARE(shown.style, int(surface::vbExclamation));
    QCOMPARE(shown.prompt.split(u'\n').first(), In(QStringLiteral("growing.bmp")));
    QVERIFY2(shown.prompt.contains(QStringLiteral("30 行のうち")) &&
                 shown.prompt.contains(QStringLiteral("18 行だけ")),
             qPrintable(shown.prompt));
    QVERIFY(!shown.underHourglass);
    pane.VerifyBarsFollow();
}

void tst_OpenAndDrop::dropLandsOnTheWholeSourcePane_data() {
    QTest::addColumn<bool>("pictureFirst");  // a picture shown before the drop
    QTest::addColumn<QPoint>("at");          // in the window's client area
    QTest::addColumn<QString>("receiver");   // the widget the toolkit finds there
    QTest::addColumn<bool>("loads");
    // The source pane is 305 x 378 at the design size, the work pane starts at 310.
    QTest::newRow("empty source frame") << false << QPoint(150, 200) << "Picture1m" << true;
    QTest::newRow("source frame corner") << false << QPoint(300, 370) << "Picture1m" << true;
    QTest::newRow("empty source picture") << false << QPoint(2, 2) << "Picture1" << true;
    QTest::newRow("source picture") << true << QPoint(30, 20) << "Picture1" << true;
    QTest::newRow("source frame beside a picture")
        << true << QPoint(200, 300) << "Picture1m" << true;
    QTest::newRow("empty work frame") << false << QPoint(450, 200) << "Picture2m" << false;
    QTest::newRow("work picture") << true << QPoint(320, 10) << "Picture2" << false;
    QTest::newRow("work frame beside a picture")
        << true << QPoint(550, 300) << "Picture2m" << false;
}

// A file dragged from the file manager opens wherever it lands on the source
// pane; the work pane refuses it, and nothing changes.
void tst_OpenAndDrop::dropLandsOnTheWholeSourcePane() {
    QFETCH(bool, pictureFirst);
    QFETCH(QPoint, at);
    QFETCH(QString, receiver);
    QFETCH(bool, loads);
    SourcePane pane;
    QVERIFY(QTest::qWaitForWindowExposed(&pane.form));
    surface::MsgBoxRecorder messages;
    if (pictureFirst) {
        pane.Drop({In("picture.bmp")});
        pane.w.Picture2->SetPicture({bmp_, false});
    }
    const QImage sourceBefore = pane.Picture1->Picture().image;

    const SourcePane::Delivered delivered =
        pane.DragFiles(at, {In("wide.bmp"), In("icon.ico")}, Qt::CopyAction | Qt::MoveAction);

    QCOMPARE(delivered.receiver, receiver);
    QCOMPARE(delivered.entered, loads);
    QCOMPARE(delivered.taken, loads ? Qt::CopyAction : Qt::IgnoreAction);
    QVERIFY(messages.shown.isEmpty());
    if (loads) {
        QCOMPARE(pane.Picture1->Picture().image, wide_);
        pane.VerifyBarsFollow();
    } else {
        QCOMPARE(pane.Picture1->Picture().image, sourceBefore);
    }
    QCOMPARE(pane.w.Picture2->Picture().IsEmpty(), !pictureFirst);
}

void tst_OpenAndDrop::dropIsAlwaysACopy_data() {
    QTest::addColumn<Qt::DropActions>("offered");
    QTest::addColumn<Qt::KeyboardModifiers>("held");
    QTest::addColumn<Qt::DropAction>("proposed");
    QTest::addColumn<bool>("loads");
    const Qt::DropActions copyOrMove = Qt::CopyAction | Qt::MoveAction;
    QTest::newRow("copy proposed")
        << copyOrMove << Qt::KeyboardModifiers() << Qt::CopyAction << true;
    QTest::newRow("Shift held: move proposed")
        << copyOrMove << Qt::KeyboardModifiers(Qt::ShiftModifier) << Qt::MoveAction << true;
    QTest::newRow("Ctrl+Shift held: link proposed")
        << (copyOrMove | Qt::LinkAction)
        << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << Qt::LinkAction << true;
    // A drop could only be a move (a GTK file manager with Shift held): the
    // file manager would delete the file.
    QTest::newRow("move only") << Qt::DropActions(Qt::MoveAction) << Qt::KeyboardModifiers()
                               << Qt::MoveAction << false;
    QTest::newRow("move only, Shift held")
        << Qt::DropActions(Qt::MoveAction) << Qt::KeyboardModifiers(Qt::ShiftModifier)
        << Qt::MoveAction << false;
}

// Whatever the drag proposes, the file is taken as a copy, so the file
// manager never removes it. A drag that offers no copy is let in, so that
// its drop arrives, and the drop is refused (nothing done, so the file stays)
// and told once, after the drop has returned.
void tst_OpenAndDrop::dropIsAlwaysACopy() {
    QFETCH(Qt::DropActions, offered);
    QFETCH(Qt::KeyboardModifiers, held);
    QFETCH(Qt::DropAction, proposed);
    QFETCH(bool, loads);
    SourcePane pane;
    QVERIFY(QTest::qWaitForWindowExposed(&pane.form));
    for (QPoint at : {QPoint(150, 200), QPoint(0, 0)}) {
        surface::MsgBoxRecorder messages;
        pane.Picture1->SetPicture({});
        const SourcePane::Delivered delivered =
            pane.DragFiles(at, {In("picture.bmp")}, offered, held);
        QCOMPARE(delivered.proposed, proposed);
        QVERIFY(delivered.entered);
        QCOMPARE(delivered.taken, loads ? Qt::CopyAction : Qt::IgnoreAction);
        QVERIFY(messages.shown.isEmpty());
        if (!loads) {
            QTRY_COMPARE(messages.shown.size(), 1);
            const surface::MsgBoxRecorder::Shown& shown = messages.shown.first();
            QVERIFY2(shown.prompt.startsWith(
                         QStringLiteral("ﾌｧｲﾙの移動としてのﾄﾞﾛｯﾌﾟは受け付けません\n")),
                     qPrintable(shown.prompt));
            QVERIFY(shown.prompt.contains(QStringLiteral("Shiftを押さずに")));
            QCOMPARE(shown.style, int(surface::vbCritical));
            QVERIFY(!shown.underHourglass);
        }
        QCoreApplication::processEvents();
        QCOMPARE(messages.shown.size(), loads ? 0 : 1);
        QCOMPARE(pane.Picture1->Picture().IsEmpty(), !loads);
    }
    QVERIFY(QFileInfo::exists(In("picture.bmp")));
}

void tst_OpenAndDrop::startOpensTheNamedFile_data() {
    QTest::addColumn<QStringList>("arguments");  // after the program's name
    QTest::addColumn<QSize>("size");             // of the picture shown; empty: none
    QTest::addColumn<QString>("message");        // what the user is told; empty: nothing
    const QString unreadable =
        QStringLiteral("画像として読み込めません\n(対応していない画像形式です)");
    QTest::newRow("no file") << QStringList{} << QSize() << "";
    QTest::newRow("a picture") << QStringList{In("wide.bmp")} << QSize(400, 40) << "";
    QTest::newRow("a picture as a file: URL")
        << QStringList{QUrl::fromLocalFile(In("icon.ico")).toString()} << QSize(32, 32) << "";
    QTest::newRow("a picture named from the working folder")
        << QStringList{"picture.bmp"} << QSize(64, 48) << "";
    QTest::newRow("the first of two")
        << QStringList{In("icon.ico"), In("wide.bmp")} << QSize(32, 32) << "";
    QTest::newRow("text named .jpg")
        << QStringList{In("notes.jpg")} << QSize() << In("notes.jpg") + u'\n' + unreadable;
    QTest::newRow("missing file") << QStringList{In("missing.bmp")} << QSize()
                                  << In("missing.bmp") + QStringLiteral("\nﾌｧｲﾙが見つかりません");
    QTest::newRow("broken link") << QStringList{In("broken.bmp")} << QSize()
                                 << In("broken.bmp") + QStringLiteral("\nﾌｧｲﾙが見つかりません");
    QTest::newRow("folder") << QStringList{In("folder.bmp")} << QSize()
                            << In("folder.bmp") + QStringLiteral("\nﾌｫﾙﾀﾞは開けません");
    QTest::newRow("fifo") << QStringList{In("fifo.bmp")} << QSize()
                          << In("fifo.bmp") + QStringLiteral("\nﾌｧｲﾙではないため開けません");
    QTest::newRow("hidden file") << QStringList{In(".hidden.bmp")} << QSize()
                                 << In(".hidden.bmp") +
                                        QStringLiteral("\n名前が「.」で始まる隠しﾌｧｲﾙは開きません");
    QTest::newRow("an unknown option, then a picture")
        << QStringList{"--shiny", In("picture.bmp")} << QSize(64, 48)
        << QStringLiteral("知らないｵﾌﾟｼｮﾝを無視しました: --shiny");
}

// `prismule FILE`: the window opens in every case; the picture shows with
// its bars, or the message says what was wrong and the pane stays empty.
void tst_OpenAndDrop::startOpensTheNamedFile() {
    QFETCH(QStringList, arguments);
    QFETCH(QSize, size);
    QFETCH(QString, message);
    SourcePane pane;
    surface::MsgBoxRecorder messages;
    pane.form.OpenAtStart(app::ReadStartArguments(QStringList{"prismule"} + arguments));

    QVERIFY(pane.form.isVisible());
    if (message.isEmpty()) {
        QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.shown.value(0).prompt));
    } else {
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown[0].prompt, message);
        QCOMPARE(messages.shown[0].style, int(surface::vbCritical));
        QVERIFY(!messages.shown[0].underHourglass);
    }
    QCOMPARE(pane.Picture1->Picture().IsEmpty(), size.isEmpty());
    if (!size.isEmpty()) QCOMPARE(pane.Picture1->Picture().image.size(), size);
    QCOMPARE(pane.form.MousePointer(), int(surface::vbDefault));
    pane.VerifyBarsFollow();
}

QTEST_MAIN(tst_OpenAndDrop)
#include "tst_OpenAndDrop.moc"
