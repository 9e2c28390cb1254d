/*
 * Turns an errno value into one sentence for the user, keeping no state. Codes with the same
 * meaning for the user share a text: a spent quota (EDQUOT) reads like a full disk (ENOSPC), and
 * EPERM like EACCES; unlisted codes go to qt_error_string.
 */
#include "surface/SystemError.h"

#include <QtGlobal>

#include <cerrno>

namespace surface {

QString SystemErrorText(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT: return QStringLiteral("ﾃﾞｨｽｸの空き容量が足りません");
    case EFBIG: return QStringLiteral("ﾌｧｲﾙの大きさが上限を超えます");
    case ENOENT: return QStringLiteral("ﾌｫﾙﾀﾞまたはﾌｧｲﾙが見つかりません");
    case ENOTDIR: return QStringLiteral("ﾌｫﾙﾀﾞではないものがﾊﾟｽの途中にあります");
    case EISDIR: return QStringLiteral("同じ名前のﾌｫﾙﾀﾞがあります");
    case EEXIST: return QStringLiteral("同じ名前のものが既にあります");
    case EACCES:
    case EPERM: return QStringLiteral("ｱｸｾｽが許可されていません");
    case EROFS: return QStringLiteral("読み取り専用の場所です");
    case EIO: return QStringLiteral("ﾃﾞｨｽｸの読み書きに失敗しました");
    default: return qt_error_string(error);
    }
}

}  // namespace surface
