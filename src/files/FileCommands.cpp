/*
 * Supplies the filters and questions of the open and save dialogs, the refusal of move-only drops,
 * and the writing of the work picture. The save format comes from the filter chosen in the dialog,
 * not from the name's extension, and the caller passes it on to SavePictureFile. The outcome of a
 * write is judged from its error text and from whether the user stopped it.
 */
#include "files/FileCommands.h"

#include <QDir>

#include "files/mdlDialog.h"
#include "pictures/PictureFile.h"

namespace files {

namespace {

QString JoinedFilter(const QStringList& pairs) { return pairs.join(QChar(0)); }

// The save filter's pair that asks for a PNG file.
constexpr int kPngFilterPair = 1;

}  // namespace

QString OpenPictureFilter() {
    // Descriptions and patterns alternate; leaving one out would shift every pair after it.
    return JoinedFilter({
        QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟ ﾌｧｲﾙ(*.bmp)"),
        QStringLiteral("*.bmp"),
        QStringLiteral("JPEG(*.jpg;*.jpeg;*.jpe)"),
        QStringLiteral("*.jpg;*.jpeg;*.jpe"),
        QStringLiteral("ｱｲｺﾝ ﾌｧｲﾙ(*.ico)"),
        QStringLiteral("*.ico"),
        QStringLiteral("PNG ﾌｧｲﾙ (*.png)"),
        QStringLiteral("*.png"),
        QStringLiteral("WebP ﾌｧｲﾙ (*.webp)"),
        QStringLiteral("*.webp"),
        QStringLiteral("TIFF ﾌｧｲﾙ (*.tif;*.tiff)"),
        QStringLiteral("*.tif;*.tiff"),
        QStringLiteral("TGA ﾌｧｲﾙ (*.tga)"),
        QStringLiteral("*.tga"),
        QStringLiteral("全てのﾌｧｲﾙ"),
        QStringLiteral("*.*"),
    });
}

// The order counts: AskNameToSaveUnder compares the index of the chosen pair, counted from 0, with
// kPngFilterPair, so the PNG pair has to stay second.
QString SavePictureFilter() {
    return JoinedFilter({
        QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟ ﾌｧｲﾙ(*.bmp)"),
        QStringLiteral("*.bmp"),
        QStringLiteral("PNG ﾌｧｲﾙ (*.png)"),
        QStringLiteral("*.png"),
        QStringLiteral("全てのﾌｧｲﾙ (*.*)"),
        QStringLiteral("*.*"),
    });
}

QString AskPictureToOpen(QWidget* owner, const QString& folder) {
    return mdlDialog::ShowOpenDialog(owner, folder, OpenPictureFilter(),
                                     QStringLiteral("ファイルを開く"));
}

QString AskNameToSaveUnder(QWidget* owner, const QString& folder, SaveFormat* format) {
    int pair = 0;
    const QString path =
        mdlDialog::ShowSaveDialog(owner, QStringLiteral("untitled.bmp"), SavePictureFilter(),
                                  QStringLiteral("名前をつけて保存"), folder, &pair);
    // Set even when the path is empty, so a caller looks at the path first. Pair 0, the starting
    // value, and the pair for all files both give BMP, even for a name ending in ".png".
    if (format) *format = pair == kPngFilterPair ? SaveFormat::Png : SaveFormat::Bmp;
    return path;
}

surface::Result MoveOnlyDropRefused() {
    return surface::Result::Refused(
        surface::Refusal::MoveOnlyDrop,
        QStringLiteral("ﾌｧｲﾙの移動としてのﾄﾞﾛｯﾌﾟは受け付けません\n"
                       "(受け付けるとﾌｧｲﾙﾏﾈｰｼﾞｬが元のﾌｧｲﾙを削除します)\n"
                       "Shiftを押さずにﾄﾞﾛｯﾌﾟすると、ﾌｧｲﾙはそのままで開きます"));
}

surface::Result SavePictureFile(const pictures::StoredPicture& picture, const QString& path,
                                SaveFormat format, const sys::WorkRunner& run) {
    // The work may run on another thread: it keeps its own share of the
    // picture, whatever happens to the box meanwhile.
    const pictures::StoredPicture kept = picture;
    // Both are written by the work through references and read only after `run` has returned.
    QString error;
    bool stopped = false;
    const auto save = [&](const sys::WorkProgress& progress) {
        // Passes progress on and notes the answer, since the error text alone would not tell a
        // stop by the user from a failed write.
        const sys::WorkProgress told = [&](qint64 done, qint64 total) {
            stopped = !progress(done, total);
            return !stopped;
        };
        error = format == SaveFormat::Png
                    ? pictures::SavePictureAsPng(kept, path, told)
                    : pictures::SavePicture(kept, path, sys::FileKind::UserFile, told);
    };
    run({QStringLiteral("画像を保存しています…"), true, save});
    // The error is tested before the stop: a file that was written in full counts as done even if
    // a stop was asked for at the last report, and an error after a stop is not shown as a
    // failure.
    if (error.isEmpty()) return surface::Result::Done();
    if (stopped) return surface::Result::NothingToDo();
    return surface::Result::Refused(surface::Refusal::NotWritten,
                                    QDir::toNativeSeparators(path) + u'\n' + error);
}

}  // namespace files
