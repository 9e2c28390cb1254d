/*
 * Tests copy and paste in the main window, with other programs' offers imitated by encoded bytes
 * under a MIME type. Each test builds its own Window, then triggers the menu items or sends their
 * keys, or just inspects the menu; the checks compare the panes' pictures, the items' enabled
 * state and the recorded message boxes. The clipboard and the settings path outlast a single
 * window, so init and cleanup reset both around each test row.
 */
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <memory>

#include "MainWindowProbe.h"
#include "WindowTestKit.h"
#include "app/frmMain.h"
#include "pictures/PictureFile.h"
#include "settings/Settings.h"
#include "surface/MsgBox.h"
#include "viewport/PaneLayout.h"

using app::frmMain;

namespace {

QByteArray Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A BMP file whose header claims a width beyond the picture limits.
QByteArray BmpClaimingWidth(qint32 width) {
    QByteArray bytes = Encoded(RandomPicture(2, 1, 4), "bmp");
    // Byte 18 of a BMP is where the 4-byte little-endian width stands, after the 14-byte file
    // header and the 4-byte size of the info header. The pixel data stays that of a 2 x 1 picture.
    qToLittleEndian(width, bytes.data() + 18);
    return bytes;
}

QClipboard& Clipboard() { return *QGuiApplication::clipboard(); }

// Puts data on the clipboard as another program offers it: encoded, under
// a MIME type.
void Offer(const QString& type, const QByteArray& bytes) {
    auto* data = new QMimeData;
    data->setData(type, bytes);
    // The clipboard takes ownership of data, so it is not deleted here.
    Clipboard().setMimeData(data);
}

// The main window, shown and active, so that its keys reach it.
struct Window {
    frmMain form;
    // Declared after form, since the probe looks its controls up in the finished window.
    MainWindowProbe w{form};

    Window() { ShowActiveWindow(form); }
    // Emits the signal without showing the menu, so its handlers bring the items up to date and no
    // popup grabs the input.
    void Open(QMenu* menu) { emit menu->aboutToShow(); }
};

}  // namespace

class ClipboardTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void copyThenPasteGivesTheWorkPictureBack_data();
    void copyThenPasteGivesTheWorkPictureBack();
    void pastesWhatAnotherProgramOffers_data();
    void pastesWhatAnotherProgramOffers();
    void refusedOfferIsToldAsAFileIs_data();
    void refusedOfferIsToldAsAFileIs();
    void itemsFollowTheWorkPictureAndTheClipboard();
    void keysCopyAndPasteOnlyWhenTheItemIsOffered();
    void itemsEndTheSelectionMenu();

private:
    std::unique_ptr<QTemporaryDir> folder_;
};

void ClipboardTest::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    settings::SetSettingsFilePathForTesting(folder_->filePath(QStringLiteral("prismule.ini")));
    // The clipboard outlives a test, so a picture left there by one would enable the paste item in
    // the next.
    Clipboard().clear();
}

void ClipboardTest::cleanup() {
    settings::SetSettingsFilePathForTesting(QString());
    Clipboard().clear();
}

void ClipboardTest::copyThenPasteGivesTheWorkPictureBack_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("odd sides") << QSize(7, 5);
    QTest::newRow("even sides") << QSize(12, 8);
    QTest::newRow("one pixel wide") << QSize(1, 9);
    // 401 is the one width above 300, where the test expects the horizontal bar to show.
    QTest::newRow("larger than the pane") << QSize(401, 433);
}

// Pixel for pixel and at its size in the source pane, whose bars follow;
// the work pane and its steps stay as they were.
void ClipboardTest::copyThenPasteGivesTheWorkPictureBack() {
    QFETCH(QSize, size);
    Window f;
    const QImage work =
        RandomPicture(size.width(), size.height(), quint32(size.width() * 31 + size.height()));
    f.w.Picture2->SetPicture({work, false});
    // A different source picture, so that the comparison below cannot hold unless the paste
    // replaced it.
    f.w.Picture1->SetPicture({RandomPicture(20, 20, 2), false});
    // trigger() does nothing on a disabled item, so the copy item is brought up to date first.
    f.Open(f.w.mnuEdit);
    f.w.mnuEditCopy->trigger();
    QVERIFY(Clipboard().mimeData()->hasImage());
    surface::MsgBoxRecorder messages;
    f.w.mnuEditPaste->trigger();

    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(f.w.Picture1->Picture().image, work);
    QVERIFY(!f.w.Picture1->Picture().fromIcon);
    QCOMPARE(f.w.Picture1->ScaleWidth(), float(size.width()));
    QCOMPARE(f.w.Picture1->ScaleHeight(), float(size.height()));
    // Laying out again must change nothing: the paste itself has to have adjusted the bars.
    QVERIFY(LaidOut(f.form.ScrWindow1));
    QCOMPARE(f.form.ScrWindow1.hscrBar()->Visible(), size.width() > 300);
    QCOMPARE(f.w.Picture2->Picture().image, work);
    QVERIFY(!f.w.mnuChangeUndo->isEnabled());
    QCOMPARE(f.form.MousePointer(), 0);
}

void ClipboardTest::pastesWhatAnotherProgramOffers_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("PNG") << "image/png" << QByteArray("png");
    QTest::newRow("BMP") << "image/bmp" << QByteArray("bmp");
}

void ClipboardTest::pastesWhatAnotherProgramOffers() {
    QFETCH(QString, type);
    QFETCH(QByteArray, format);
    Window f;
    const QImage offered = RandomPicture(9, 7, 11);
    Offer(type, Encoded(offered, format.constData()));
    // No Open before this: the clipboard change alone has to enable the item.
    QVERIFY(f.w.mnuEditPaste->isEnabled());
    f.w.mnuEditPaste->trigger();
    QCOMPARE(f.w.Picture1->Picture().image, offered);
}

void ClipboardTest::refusedOfferIsToldAsAFileIs_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("bytes");
    // 40000 is above 32767, the largest signed 16-bit value.
    QTest::newRow("beyond the picture limits") << "image/bmp" << BmpClaimingWidth(40000);
    QTest::newRow("not a picture") << "image/png" << QByteArray("no picture at all");
}

// The reason a file of the same bytes would be refused for, below a line
// that says the clipboard's image was meant; the source pane stays.
void ClipboardTest::refusedOfferIsToldAsAFileIs() {
    QFETCH(QString, type);
    QFETCH(QByteArray, bytes);
    const QString file = folder_->filePath(QStringLiteral("offered"));
    {
        // The inner block closes the file, so that its bytes are written out before LoadPicture
        // reads it.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    const QString reason = pictures::LoadPicture(file).error;
    // With an empty reason the prompt check below would pass on its first line alone.
    QVERIFY(!reason.isEmpty());

    Window f;
    const QImage source = RandomPicture(20, 10, 6);
    f.w.Picture1->SetPicture({source, false});
    Offer(type, bytes);
    surface::MsgBoxRecorder messages;
    f.w.mnuEditPaste->trigger();
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown.first().style, int(surface::vbCritical));
    QCOMPARE(messages.shown.first().prompt, QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞの画像\n") + reason);
    QVERIFY(!messages.shown.first().underHourglass);
    QCOMPARE(f.w.Picture1->Picture().image, source);
    QCOMPARE(f.form.MousePointer(), 0);
}

// As the menu opens and, for the keys, whenever the work picture or the
// clipboard changes.
void ClipboardTest::itemsFollowTheWorkPictureAndTheClipboard() {
    Window f;
    auto offered = [&](bool copy, bool paste) {
        // Checked twice: first as the items stand, which is what the keys meet, then after the
        // menu's opening has refreshed them.
        if (f.w.mnuEditCopy->isEnabled() != copy || f.w.mnuEditPaste->isEnabled() != paste)
            return false;
        f.Open(f.w.mnuEdit);
        return f.w.mnuEditCopy->isEnabled() == copy && f.w.mnuEditPaste->isEnabled() == paste;
    };
    QVERIFY(offered(false, false));
    f.w.Picture1->SetPicture({RandomPicture(30, 20, 8), false});
    f.Open(f.w.mnuEdit);  // 全て選択 is offered now
    f.w.mnuEditAll->trigger();
    QVERIFY(offered(true, false));
    // Text is no picture, so the paste item stays off while the work picture keeps copy on.
    Clipboard().setText(QStringLiteral("words"));
    QVERIFY(offered(true, false));
    f.w.mnuEditCopy->trigger();
    QVERIFY(offered(true, true));
    QTest::mouseClick(f.w.Picture1, Qt::LeftButton, {}, QPoint(3, 3));  // clears the work picture
    QVERIFY(offered(false, true));
    Clipboard().clear();
    QVERIFY(offered(false, false));
    Offer(QStringLiteral("image/png"), Encoded(RandomPicture(3, 3, 1), "png"));
    QVERIFY(offered(false, true));
}

void ClipboardTest::keysCopyAndPasteOnlyWhenTheItemIsOffered() {
    Window f;
    const QKeySequence copyKey(Qt::CTRL | Qt::Key_C), pasteKey(Qt::CTRL | Qt::Key_V);
    Clipboard().setText(QStringLiteral("words"));
    QTest::keySequence(&f.form, copyKey);  // an empty work picture: nothing to copy
    QCOMPARE(Clipboard().text(), QStringLiteral("words"));
    QTest::keySequence(&f.form, pasteKey);  // words are no picture
    QVERIFY(f.w.Picture1->Picture().IsEmpty());

    const QImage work = RandomPicture(6, 11, 12);
    // The source is 30 x 20 and the work picture 6 x 11, so the final comparison shows that both
    // keys acted.
    f.w.Picture1->SetPicture({RandomPicture(30, 20, 8), false});
    f.w.Picture2->SetPicture({work, false});
    f.Open(f.w.mnuEdit);
    QTest::keySequence(&f.form, copyKey);
    QVERIFY(Clipboard().mimeData()->hasImage());
    QTest::keySequence(&f.form, pasteKey);
    QCOMPARE(f.w.Picture1->Picture().image, work);
}

void ClipboardTest::itemsEndTheSelectionMenu() {
    Window f;
    const QList<QAction*> items = f.w.mnuEdit->actions();
    // actions() counts the separator too, which puts copy and paste at 5 and 6, the end of the
    // list.
    QCOMPARE(items.size(), 7);
    QCOMPARE(items[3], f.w.mnuEditRectangle);
    QVERIFY(items[4]->isSeparator());
    QCOMPARE(items[5], f.w.mnuEditCopy);
    QCOMPARE(items[6], f.w.mnuEditPaste);
    QCOMPARE(f.w.mnuEditCopy->text(), QStringLiteral("ｺﾋﾟｰ"));
    QCOMPARE(f.w.mnuEditPaste->text(), QStringLiteral("貼り付け"));
    QCOMPARE(f.w.mnuEditCopy->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
    QCOMPARE(f.w.mnuEditPaste->shortcut(), QKeySequence(QStringLiteral("Ctrl+V")));
}

// The .moc include below is needed because the Q_OBJECT class stands in a source file and not in a
// header.
QTEST_MAIN(ClipboardTest)
#include "tst_Clipboard.moc"
