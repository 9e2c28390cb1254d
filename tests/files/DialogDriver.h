#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QFileDialog;
class QMessageBox;
class QWidget;

// Drives modal windows from inside their own event loop, one step after
// another: a step waits until the active modal widget meets its condition,
// then acts on it. A modal window that no step expects is recorded and
// cancelled, and so is one that stays open after the last step or while a
// step is never reached, so a broken expectation fails the test instead of
// hanging it.
class DialogDriver : public QObject {
public:
    using Condition = std::function<bool(QWidget*)>;
    using Action = std::function<void(QWidget*)>;

    DialogDriver();
    ~DialogDriver() override;

    DialogDriver& Then(const QString& what, Condition when, Action act);

    // Every step ran and nothing unexpected was shown.
    bool AllWell() const { return steps_.isEmpty() && problems_.isEmpty(); }
    QString Problems() const;

private:
    struct Step {
        QString what;
        Condition when;
        Action act;
    };
    void Poll();
    void GiveUp(const QString& why);

    QList<Step> steps_;
    QList<QPointer<QWidget>> acted_;
    QStringList problems_;
    QTimer poll_;
    QDeadlineTimer deadline_;
    bool acting_ = false;
};

// Pieces of Qt's own file dialog, found by the names its form gives them.
QFileDialog* AsFileDialog(QWidget* widget, const char* objectName);
QMessageBox* AsMessageBox(QWidget* widget);
QString NameField(QFileDialog* dialog);
void TypeName(QFileDialog* dialog, const QString& name);
bool AcceptButtonEnabled(QFileDialog* dialog);
void ClickAccept(QFileDialog* dialog);
QStringList FileTypes(QFileDialog* dialog);
int SelectedFileType(QFileDialog* dialog);
void ChooseFileType(QFileDialog* dialog, int index);
// The names the dialog lists in its current folder, sorted.
QStringList ListedNames(QFileDialog* dialog);
