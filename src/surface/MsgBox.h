#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace surface {

inline constexpr char16_t kAppTitle[] = u"Prismule";

enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbCritical = 16,
    vbExclamation = 48,
    vbInformation = 64,
};
enum MsgBoxResult : int { vbOK = 1 };

// Shows a modal message box with an OK button and the icon of `style`.
// An empty title gives the application title.
int MsgBox(const QString& prompt, int style = vbOKOnly, const QString& title = QString());

// While one of these lives, MsgBox records what it would show and returns vbOK
// at once instead of opening a window (for tests).
class MsgBoxRecorder {
public:
    struct Shown {
        QString prompt;
        int style;
        QString title;
        bool underHourglass;  // the application's pointer was the hourglass
    };
    MsgBoxRecorder();
    ~MsgBoxRecorder();
    MsgBoxRecorder(const MsgBoxRecorder&) = delete;
    MsgBoxRecorder& operator=(const MsgBoxRecorder&) = delete;

    QList<Shown> shown;
};

}  // namespace surface
