#pragma once

#include <QString>

namespace surface {
class PictureBox;
class WindowPointer;
}  // namespace surface

namespace painter {

// The file handed to the editor, the same for both commands and every run.
inline constexpr char16_t kTempFileName[] = u"prismuletmp.bmp";

// "ﾍﾟｲﾝﾄで編集" (and a double click on Picture1): hands Picture1's stored
// picture to the external editor and takes back what the editor saved.
// When the editor ends without having changed the file, the file is kept and
// watched for a later save (LateSaveWatch.h). Does nothing when Picture1 is
// empty.
void mnuFilePaint_Command(surface::PictureBox& Picture1, surface::WindowPointer& pointer);

// "ﾍﾟｲﾝﾄで新規作成": hands the editor a plain white 100 x 100 picture drawn
// on pctTmp; Picture1 changes only when the editor saves.
void mnuFilePaintnew_Command(surface::PictureBox& Picture1, surface::PictureBox& pctTmp,
                             surface::WindowPointer& pointer);

// True while a painter command waits for its editor. A painter command asked
// for meanwhile is refused with a message, so the waiting command's file is
// never rewritten or deleted under it.
bool PainterWaiting();

// Both commands keep handling window events while the editor runs, so the
// window that owns Picture1, pctTmp and the pointer must outlive the command:
// it must not be deleted while PainterWaiting() (closing it is fine). When
// the application quits during the wait, the command returns at once and
// leaves the file and the still running editor alone.

}  // namespace painter
