#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace surface {

inline constexpr char16_t kAppTitle[] = u"Prismule";

enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbYesNo = 4,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
};
enum MsgBoxResult : int { vbOK = 1, vbYes = 6, vbNo = 7 };

// Shows a modal message box with an OK button, or Yes and No buttons with
// vbYesNo (Yes the default), and the icon of `style`; returns the button
// pressed (closing a Yes/No box is No). An empty title gives the
// application title.
int MsgBox(const QString& prompt, int style = vbOKOnly, const QString& title = QString());

// While one of these lives, MsgBox records what it would show and returns at
// once instead of opening a window (for tests): vbOK, or `answer` for a box
// with Yes and No.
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
    int answer = vbNo;
};

}  // namespace surface
