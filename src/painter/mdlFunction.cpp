#include "painter/mdlFunction.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

#include "system/ErrorReasons.h"

namespace mdlFunction {

namespace {

// A folder only this user can open: a link, a folder of someone else or one
// that others may enter could let another user read or replace the file.
bool IsPrivateFolder(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool MakePrivateFolder(const QString& path) {
    return ::mkdir(QFile::encodeName(path).constData(), S_IRWXU) == 0 && IsPrivateFolder(path);
}

TempFolder Found(const QString& folder) { return {folder + QLatin1Char('/'), {}, {}}; }

}  // namespace

TempFolder FindTempFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (base.isEmpty()) {
        // The toolkit gives no location when TMPDIR names no folder.
        const QString named = qEnvironmentVariable("TMPDIR");
        if (!named.isEmpty())
            return {{}, named, QStringLiteral("環境変数 TMPDIR が示すﾌｫﾙﾀﾞがありません")};
        return {{}, QStringLiteral("/tmp"), QStringLiteral("ｼｽﾃﾑの一時ﾌｫﾙﾀﾞがありません")};
    }
    const QString usual =
        QDir::cleanPath(base + QStringLiteral("/prismule-") + QString::number(::geteuid()));
    if (IsPrivateFolder(usual) || MakePrivateFolder(usual)) return Found(usual);

    // The usual name is taken by something not to be trusted. A fresh folder
    // is made once per temporary location and kept while it stays private.
    static QHash<QString, QString> freshFolders;
    const auto known = freshFolders.constFind(base);
    if (known != freshFolders.cend() && IsPrivateFolder(*known)) return Found(*known);
    QByteArray pattern = QFile::encodeName(usual + QStringLiteral("-XXXXXX"));
    if (!::mkdtemp(pattern.data())) return {{}, base, sys::ErrnoReason(errno)};
    const QString fresh = QFile::decodeName(pattern);
    if (!IsPrivateFolder(fresh))
        return {{}, fresh, QStringLiteral("ほかのﾕｰｻﾞｰが開けないﾌｫﾙﾀﾞを作成できません")};
    freshFolders.insert(base, fresh);
    return Found(fresh);
}

QString GetTempFolder() { return FindTempFolder().path; }

bool WaitForTerm(QProcess* process, std::chrono::milliseconds pollInterval) {
    if (!process || process->state() == QProcess::NotRunning) return false;

    // A local event loop rather than a sleep, so the window stays alive. It
    // also ends when the application quits (QCoreApplication::exit ends every
    // running event loop), which is how closing the window ends a wait.
    QEventLoop loop;
    bool ended = false;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);  // a coarse timer may fire early
    poll.setInterval(pollInterval);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (process->state() != QProcess::NotRunning) return;
        ended = true;
        loop.quit();
    });
    poll.start();
    loop.exec();
    return ended;
}

}  // namespace mdlFunction
