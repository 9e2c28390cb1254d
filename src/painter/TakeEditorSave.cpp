/*
 * Decides whether an editor's save goes into the box at once, after a question or not at all, and
 * words the messages for it. The choice rests on the cache key of the picture shown against
 * `expected`, which the caller keeps from save to save.
 */
#include "painter/TakeEditorSave.h"

#include "painter/ReloadEditedFile.h"
#include "system/FileStamp.h"

namespace painter {

using surface::Result;

namespace {

QString Question(SaveKind kind, const QString& file) {
    const QString kept = QStringLiteral("\n(いいえを選ぶとﾌｧｲﾙはそのまま残します)");
    if (kind == SaveKind::OtherName)
        return QStringLiteral("画像処理ｿﾌﾄが別の名前で画像を保存しました\n%1\n読み込みますか?")
                   .arg(file) +
               kept;
    return QStringLiteral(
               "画像処理ｿﾌﾄで編集した画像が保存されました\n%1\n"
               "編集を始めてから別の画像が開かれています。編集した画像に置き換えますか?")
               .arg(file) +
           kept;
}

}  // namespace

qint64 PictureIdentity(const surface::PictureBox* box) {
    return box ? box->Picture().image.cacheKey() : 0;
}

SaveTaken TakeEditorSave(const QPointer<surface::PictureBox>& box, const QString& file,
                         SaveKind kind, qint64& expected, const EditorHooks& hooks,
                         bool reportGone) {
    if (!box) return {};
    // What is not a regular file there is refused by the reload, unasked.
    const bool asked = kind == SaveKind::OtherName || PictureIdentity(box) != expected;
    if (asked && sys::FileDateTime(file).exists) {
        if (!hooks.ask) return {KeptWithoutLoading({file}), false};
        // A "no" comes back as nothing to do with `loaded` false, which tells the caller that the
        // file still holds an unloaded save.
        if (!hooks.ask(Question(kind, file))) return {};
        if (!box) return {};  // the window went while the question was open
    }
    SaveTaken taken{ReloadEditedFile(box, file, reportGone), false};
    if (taken.result.IsDone()) {
        taken.loaded = true;
        // If this load took the box from key 5 to key 9, `expected` becomes 9 and the next save in
        // place replaces it unasked. Left at 5, the editor's own picture would pass for one the
        // user put there.
        expected = PictureIdentity(box);
    }
    return taken;
}

Result KeptWithoutLoading(const QStringList& files) {
    return Result::Refused(
        surface::Refusal::NotLoaded,
        QStringLiteral(
            "画像処理ｿﾌﾄが保存したﾌｧｲﾙを読み込んでいません\n%1\nﾌｧｲﾙはそのまま残してあります")
            .arg(files.join(u'\n')));
}

}  // namespace painter
