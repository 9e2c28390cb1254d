// A picture format reaching for a control of the window toolkit.
#include <QMessageBox>
