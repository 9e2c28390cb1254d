/*
 * Checks the open and save dialogs by queuing steps on a DialogDriver and then calling the dialog
 * function, which returns only after the steps have confirmed or cancelled it. Each step pairs a
 * test that recognises the expected window with an action on it. Values noted by the actions go
 * into locals of the test and are compared after the call, once AllWell has shown that the steps
 * went as planned. The tests share a folder with sample files; those that save under a typed or
 * offered name mostly use a fresh folder, so that leftovers cannot raise a replace question.
 */
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "DialogDriver.h"
#include "files/DialogFilter.h"
#include "files/FileCommands.h"
#include "files/mdlDialog.h"

using mdlDialog::kOpenDialogName;
using mdlDialog::kSaveDialogName;

// The open and save dialogs, driven as a user drives them.
class tst_mdlDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void filterPairs_data();
    void filterPairs();
    void fileTypes_data();
    void fileTypes();
    void openReturnsTheChosenFile();
    void openRefusesAMissingFile();
    void cancelGivesEmpty_data();
    void cancelGivesEmpty();
    void saveOffersTheDefaultName();
    void dialogsStartInTheGivenFolder_data();
    void dialogsStartInTheGivenFolder();
    void saveAddsNoExtension_data();
    void saveAddsNoExtension();
    void saveAsksBeforeReplacing();
    void saveRefusesAMissingFolder();
    void saveRefusesANameWithDoubleQuotes_data();
    void saveRefusesANameWithDoubleQuotes();
    void longPathComesBackWhole_data();
    void longPathComesBackWhole();

private:
    QString In(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    // QVERIFY returns from this helper only, so after a failed open the calling test still runs on
    // with the failure recorded.
    static void Write(const QString& path, const QByteArray& bytes = "x") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The call blocks while the dialog is up, so the driver's steps must be queued before it.
    static QString RunOpen(const QString& initialDir) {
        return mdlDialog::ShowOpenDialog(nullptr, initialDir, files::OpenPictureFilter(),
                                         QStringLiteral("ファイルを開く"));
    }
    // Passes no starting folder; a test that cares where the name ends up sets the directory in
    // its own step. With a null chosenType the selected file type is not asked for.
    static QString RunSave(int* chosenType = nullptr) {
        return mdlDialog::ShowSaveDialog(nullptr, QStringLiteral("untitled.bmp"),
                                         files::SavePictureFilter(),
                                         QStringLiteral("名前をつけて保存"), QString(), chosenType);
    }
    // Types `typed` into the save dialog started in `folder` and accepts it:
    // a warning (its text into `warning`) must keep the dialog open with the
    // name as typed, and the dialog cancelled then returns no name.
    static void SaveRefusingTypedName(const QString& folder, const QString& typed,
                                      QString& warning) {
        DialogDriver driver;
        driver
            .Then(
                "save dialog", [](QWidget* w) { return AsFileDialog(w, kSaveDialogName); },
                [&](QWidget* w) {
                    QFileDialog* dialog = AsFileDialog(w, kSaveDialogName);
                    // The folder is set before the name is typed, so a relative name such as
                    // "nofolder/picture.bmp" is resolved against it.
                    dialog->setDirectory(folder);
                    TypeName(dialog, typed);
                    ClickAccept(dialog);
                })
            .Then(
                "warning", [](QWidget* w) { return AsMessageBox(w); },
                [&](QWidget* w) {
                    // The text is taken before accept() closes the box.
                    warning = AsMessageBox(w)->text();
                    AsMessageBox(w)->accept();
                })
            .Then(
                "save dialog still open",
                [&](QWidget* w) {
                    // The window offered may be something other than the save dialog, so the
                    // pointer is tested before the name field is read. Comparing the field with
                    // the typed text also proves that the refusal did not rewrite it.
                    QFileDialog* dialog = AsFileDialog(w, kSaveDialogName);
                    return dialog && NameField(dialog) == typed;
                },
                [](QWidget* w) { AsFileDialog(w, kSaveDialogName)->reject(); });
        const QString result = RunSave();
        // The driver comes first: an empty result alone could also mean that the dialog closed
        // before the warning was seen.
        QVERIFY2(driver.AllWell(), qPrintable(driver.Problems()));
        QCOMPARE(result, QString());
    }
    static QString RunSaveIn(const QString& initialDir) {
        return mdlDialog::ShowSaveDialog(nullptr, QStringLiteral("untitled.bmp"),
                                         files::SavePictureFilter(),
                                         QStringLiteral("名前をつけて保存"), initialDir);
    }

    QTemporaryDir dir_;
};

void tst_mdlDialog::initTestCase() {
    QVERIFY(dir_.isValid());
    dir_.setAutoRemove(true);
    // One file for each extension in the filters, plus README, which has no dot and so tells "*"
    // from "*.*" in Qt's matching.
    for (const char* name : {"a.bmp", "b.jpg", "c.jpeg", "d.jpe", "e.ico", "f.png", "g.webp",
                             "h.tif", "i.tiff", "j.tga", "README"})
        Write(In(QString::fromLatin1(name)));
    // Relative paths resolve inside the temporary folder from here on.
    QVERIFY(QDir::setCurrent(dir_.path()));
}

void tst_mdlDialog::filterPairs_data() {
    QTest::addColumn<QStringList>("elements");  // joined with NUL characters
    QTest::addColumn<QStringList>("nameFilters");
    // The description keeps its own brackets and the patterns follow in a second pair, separated
    // by spaces, because Qt takes the patterns from the last brackets.
    QTest::newRow("patterns split at semicolons")
        << QStringList{"JPEG(*.jpg;*.jpeg)", "*.jpg;*.jpeg"}
        << QStringList{"JPEG(*.jpg;*.jpeg) (*.jpg *.jpeg)"};
    // In a Qt name filter "*.*" would demand a dot, so the pair must come out as "*" to list names
    // like README too.
    QTest::newRow("every file") << QStringList{"全て", "*.*"} << QStringList{"全て (*)"};
    QTest::newRow("pairs in order")
        << QStringList{"B", "*.bmp", "I", "*.ico"} << QStringList{"B (*.bmp)", "I (*.ico)"};
    // Joining puts one NUL between elements, so the empty third element gives two in a row after
    // "*.bmp". Reading stops there and the "I" pair is never reached.
    QTest::newRow("doubled NUL ends the list")
        << QStringList{"B", "*.bmp", "", "I", "*.ico"} << QStringList{"B (*.bmp)"};
    // The four elements join to B, NUL, *.bmp, NUL, NUL: the closing NULs must not add an empty
    // filter.
    QTest::newRow("trailing NULs") << QStringList{"B", "*.bmp", "", ""} << QStringList{"B (*.bmp)"};
    // An odd element at the end has no patterns to go with it and is dropped.
    QTest::newRow("description without patterns")
        << QStringList{"B", "*.bmp", "I"} << QStringList{"B (*.bmp)"};
    QTest::newRow("empty") << QStringList{} << QStringList{};
}

void tst_mdlDialog::filterPairs() {
    QFETCH(QStringList, elements);
    QFETCH(QStringList, nameFilters);
    QCOMPARE(mdlDialog::NameFiltersFromPairs(elements.join(QChar(0))), nameFilters);
}

void tst_mdlDialog::fileTypes_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<QStringList>("types");
    // Runs parallel to the types column: entry i holds the names expected while type i is
    // selected.
    QTest::addColumn<QList<QStringList>>("listed");  // the folder's names under each type
    // The lists are compared in order, so README has to come before the lower-case names.
    const QStringList all{"README", "a.bmp",  "b.jpg", "c.jpeg", "d.jpe", "e.ico",
                          "f.png",  "g.webp", "h.tif", "i.tiff", "j.tga"};
    QTest::newRow("open") << false
                          << QStringList{"ﾋﾞｯﾄﾏｯﾌﾟ ﾌｧｲﾙ(*.bmp)", "JPEG(*.jpg;*.jpeg;*.jpe)",
                                         "ｱｲｺﾝ ﾌｧｲﾙ(*.ico)",     "PNG ﾌｧｲﾙ (*.png)",
                                         "WebP ﾌｧｲﾙ (*.webp)",   "TIFF ﾌｧｲﾙ (*.tif;*.tiff)",
                                         "TGA ﾌｧｲﾙ (*.tga)",     "全てのﾌｧｲﾙ"}
                          << QList<QStringList>{
                                 {"a.bmp"},  {"b.jpg", "c.jpeg", "d.jpe"}, {"e.ico"}, {"f.png"},
                                 {"g.webp"}, {"h.tif", "i.tiff"},          {"j.tga"}, all};
    QTest::newRow("save") << true
                          << QStringList{"ﾋﾞｯﾄﾏｯﾌﾟ ﾌｧｲﾙ(*.bmp)", "PNG ﾌｧｲﾙ (*.png)",
                                         "全てのﾌｧｲﾙ (*.*)"}
                          << QList<QStringList>{{"a.bmp"}, {"f.png"}, all};
}

// Each description shows as written, the first is selected, and each one
// lists the files its patterns match ("*.*" also the name without a dot).
void tst_mdlDialog::fileTypes() {
    QFETCH(bool, save);
    QFETCH(QStringList, types);
    QFETCH(QList<QStringList>, listed);
    const char* name = save ? kSaveDialogName : kOpenDialogName;
    const QString caption =
        save ? QStringLiteral("名前をつけて保存") : QStringLiteral("ファイルを開く");

    QWidget owner;
    owner.show();
    QStringList shownTypes;
    // Starts at -1 so that a step that never ran cannot pass for the first type, which is index 0.
    int firstSelected = -1;
    QString title;
    bool modalToOwner = false;
    QList<QStringList> seen;

    DialogDriver driver;
    // This step only reads the dialog's opening state; the steps added in the loop below change
    // the type. It therefore has to be queued first, or the first selected type would be lost.
    driver.Then(
        "the dialog", [name](QWidget* w) { return AsFileDialog(w, name); },
        [&, save](QWidget* w) {
            QFileDialog* dialog = AsFileDialog(w, name);
            shownTypes = FileTypes(dialog);
            firstSelected = SelectedFileType(dialog);
            title = dialog->windowTitle();
            // Both halves matter: the dialog must block input and must belong to the window passed
            // in, not merely be modal.
            modalToOwner = dialog->isModal() && dialog->parentWidget() == &owner;
            // The save call below passes no folder, while the open call gets the sample folder as
            // an argument.
            if (save) dialog->setDirectory(dir_.path());
        });
    // Builds a chain with one step for each type. Step i waits for type i and its files, notes
    // them and selects type i + 1, which is what step i + 1 waits for; the last step cancels. With
    // the three save types, steps 0 and 1 move on and step 2 rejects.
    for (int i = 0; i < types.size(); ++i) {
        const QStringList expected = listed[i];
        driver.Then(
            QStringLiteral("type %1 listing %2").arg(i).arg(expected.join(u',')),
            [name, i, expected](QWidget* w) {
                // Qt fills the folder listing in the background, so the selected index alone is
                // not enough: the names must have caught up with the filter too. i and expected
                // are captured by value because this runs after the loop has ended.
                QFileDialog* dialog = AsFileDialog(w, name);
                return dialog && SelectedFileType(dialog) == i && ListedNames(dialog) == expected;
            },
            [&, name, i](QWidget* w) {
                QFileDialog* dialog = AsFileDialog(w, name);
                seen.append(ListedNames(dialog));
                if (i + 1 < types.size()) ChooseFileType(dialog, i + 1);
                else dialog->reject();
            });
    }

    const QString result =
        save ? mdlDialog::ShowSaveDialog(&owner, QStringLiteral("untitled.bmp"),
                                         files::SavePictureFilter(), caption)
             : mdlDialog::ShowOpenDialog(&owner, dir_.path(), files::OpenPictureFilter(), caption);
    QVERIFY2(driver.AllWell(), qPrintable(driver.Problems()));
    QCOMPARE(shownTypes, types);
    QCOMPARE(firstSelected, 0);
    QCOMPARE(title, caption);
    QVERIFY(modalToOwner);
    // The number of entries counts as well, so a chain cut short fails here.
    QCOMPARE(seen, listed);
    QCOMPARE(result, QString());
}

void tst_mdlDialog::openReturnsTheChosenFile() {
    DialogDriver driver;
    // The dialog opens on bitmaps, which would hide b.jpg; selecting type 1, the JPEG entry, makes
    // it appear. The name is typed only once the listing shows it.
    driver
        .Then(
            "open dialog", [](QWidget* w) { return AsFileDialog(w, kOpenDialogName); },
            [](QWidget* w) { ChooseFileType(AsFileDialog(w, kOpenDialogName), 1); })
        .Then(
            "JPEG files listed",
            [](QWidget* w) {
                QFileDialog* dialog = AsFileDialog(w, kOpenDialogName);
                return dialog && ListedNames(dialog).contains(u"b.jpg");
            },
            [](QWidget* w) {
                QFileDialog* dialog = AsFileDialog(w, kOpenDialogName);
                TypeName(dialog, QStringLiteral("b.jpg"));
                ClickAccept(dialog);
            });
    const QString result = RunOpen(dir_.path());
    QVERIFY2(driver.AllWell(), qPrintable(driver.Problems()));
    QCOMPARE(result, In("b.jpg"));
}

// A typed name of a missing file cannot be confirmed: the button is off, and
// confirming anyway warns and keeps the dialog open until a real file is
// chosen.
void tst_mdlDialog::openRefusesAMissingFile() {
    // Starts as true, so the final check passes only if the step really read a disabled button.
    bool buttonEnabled = true;
    QString warning;
    DialogDriver driver;
    driver
        .Then(
            "open dialog", [](QWidget* w) { return AsFileDialog(w, kOpenDialogName); },
            [&](QWidget* w) {
                QFileDialog* dialog = AsFileDialog(w, kOpenDialogName);
                TypeName(dialog, QStringLiteral("missing.bmp"));
                // Read after typing, since it is the missing name that turns the button off.
                buttonEnabled = AcceptButtonEnabled(dialog);
                // Confirm anyway, as a key press could.
                QMetaObject::invokeMethod(dialog, "accept");
            })
        .Then(
            "warning", [](QWidget* w) { return AsMessageBox(w); },
            [&](QWidget* w) {
                warning = AsMessageBox(w)->text();
                AsMessageBox(w)->accept();
            })
        .Then(
            "open dialog still open",
            [](QWidget* w) {
                QFileDialog* dialog = AsFileDialog(w, kOpenDialogName);
                // Three things must hold before going on: the dialog is back, it kept the typed
                // name, and its listing is filled, so that the next name typed is that of a file
                // already shown.
                return dialog && NameField(dialog) == u"missing.bmp" &&
                       ListedNames(dialog).contains(u"a.bmp");
            },
            [](QWidget* w) {
                QFileDialog* dialog = AsFileDialog(w, kOpenDialogName);
                // Replacing the name with an existing one must make the button usable again;
                // otherwise the click does nothing and the dialog never returns a.bmp.
                TypeName(dialog, QStringLiteral("a.bmp"));
                ClickAccept(dialog);
            });
    const QString result = RunOpen(dir_.path());
    QVERIFY2(driver.AllWell(), qPrintable(driver.Problems()));
    QCOMPARE(result, In("a.bmp"));
    QVERIFY(!buttonEnabled);
    QVERIFY2(warning.contains(u"missing.bmp"), qPrintable(warning));
}

void tst_mdlDialog::cancelGivesEmpty_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("how");
    // Two dialogs times three ways to leave give six rows, named like "save, Esc".
    for (bool save : {false, true}) {
        for (const char* how : {"cancel button", "Esc", "close box"}) {
            QTest::addRow("%s, %s", save ? "save" : "open", how)
                << save << QString::fromLatin1(how);
        }
    }
}

// However the dialog is dismissed, the answer is "", even with a name typed.
void tst_mdlDialog::cancelGivesEmpty() {
    QFETCH(bool, save);
    QFETCH(QString, how);
    const char* name = save ? kSaveDialogName : kOpenDialogName;
    DialogDriver driver;
    driver.Then(
        "the dialog", [name](QWidget* w) { return AsFileDialog(w, name); },
        [name, how](QWidget* w) {
            QFileDialog* dialog = AsFileDialog(w, name);
            // a.bmp exists in the sample folder, so the open dialog could have returned it; an
            // empty answer then comes from the dismissal and not from a lack of a name.
            TypeName(dialog, QStringLiteral("a.bmp"));
            if (how == u"cancel button") {
                dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
            } else if (how == u"Esc") {
                QTest::keyClick(dialog, Qt::Key_Escape);
            } else {
                dialog->close();
            }
        });
    const QString result = save ? RunSave() : RunOpen(dir_.path());
    QVERIFY2(driver.AllWell(), qPrintable(driver.Problems()));
    QCOMPARE(result, QString());
}

// The default name stands in the name field; confirmed unchanged it comes
// back in the folder the dialog shows, without a question (no such file yet).
void tst_mdlDialog::saveOffersTheDefaultName() {
    // A fresh folder holds no untitled.bmp, so confirming raises no replace question, for which no
    // step is queued.
    QTemporaryDir folder;
    QString offered;
    QString shownFolder;
    DialogDriver driver;
    driver.Then(
        "save dialog", [](QWidget* w) { return AsFileDialog(w, kSaveDialogName); },
        [&](QWidget* w) {
            QFileDialog* dialog = AsFileDialog(w, kSaveDialogName);
            // Read before the directory changes, so this is the name the dialog opened with.
            offered = NameField(dialog);
            dialog->setDirectory(folder.path());
            // The expected path is built from the folder as the dialog spells it, which keeps the
            // comparison independent of how the temporary path was written.
            shownFolder = dialog->directory().absolutePath();
            ClickAccept(dialog);
        });
    const QString result = RunSave();
    QVERIFY2(driver.AllWell(), qPrintable(driver.Problems()));
    QCOMPARE(offered, QStringLiteral("untitled.bmp"));
    QCOMPARE(result, QDir(shownFolder).filePath("untitled.bmp"));
    QVERIFY(!QFile::exists(result));  // choosing a name writes nothing
}

void tst_mdlDialog::dialogsStartInTheGivenFolder_data() {
    QTest::addColumn<bool>("save");
    QTest::newRow("open") << false;
    QTest::newRow("save") << true;
}

// The folder given is the one shown, and confirming the offered name saves
// there.
void tst_mdlDialog::dialogsStartInTheGivenFolder() {
    QFETCH(bool, save);
    QTemporaryDir folder;
    // The temporary folder may be reached through a symbolic link, so both this path and the shown
    // one are made canonical before they are compared.
    const QString start = QDir(folder.path()).canonicalPath();
    const char* name = save ? kSaveDialogName : kOpenDialogName;

    QString shown;
    DialogDriver driver;
    driver.Then(
        "the dialog", [name](QWidget* w) { return AsFileDialog(w, name); },
        [&, name](QWidget* w) {
            QFileDialog* dialog = AsFileDialog(w, name);
            shown = dialog->directory().canonicalPath();
            // The save dialog has an offered name to confirm. The open dialog has none and the
            // folder is empty, so it is cancelled and must answer with an empty string.
            if (save) ClickAccept(dialog);
            else dialog->reject();
        });
    const QString result = save ? RunSaveIn(start) : RunOpen(start);
    QVERIFY2(driver.AllWell(), qPrintable(driver.Problems()));
    QCOMPARE(shown, start);
    QCOMPARE(result, save ? QDir(start).filePath(QStringLiteral("untitled.bmp")) : QString());
}

void tst_mdlDialog::saveAddsNoExtension_data() {
    QTest::addColumn<QString>("typed");
    // An index into the save filter: 0 is bitmaps, 1 is PNG and 2 is all files.
    QTest::addColumn<int>("type");  // the file type selected before typing
    QTest::newRow("no extension, bitmaps selected") << "picture" << 0;
    QTest::newRow("no extension, PNG selected") << "picture" << 1;
    QTest::newRow("no extension, all files selected") << "picture" << 2;
    QTest::newRow("another extension") << "photo.jpg" << 0;
    // The dot must survive: the expected path ends in "picture.", neither trimmed nor completed to
    // "picture.bmp".
    QTest::newRow("trailing dot") << "picture." << 0;
    QTest::newRow("Japanese name") << "模様" << 0;
}

void tst_mdlDialog::saveAddsNoExtension() {
    QFETCH(QString, typed);
    QFETCH(int, type);
    QTemporaryDir folder;
    DialogDriver driver;
    driver.Then(
        "save dialog", [](QWidget* w) { return AsFileDialog(w, kSaveDialogName); },
        [&](QWidget* w) {
            QFileDialog* dialog = AsFileDialog(w, kSaveDialogName);
            dialog->setDirectory(folder.path());
            ChooseFileType(dialog, type);
            TypeName(dialog, typed);
            ClickAccept(dialog);
        });
    // -1 is no valid index, so a call that leaves the variable untouched fails even in the rows
    // that expect type 0.
    int chosenType = -1;
    const QString result = RunSave(&chosenType);
    QVERIFY2(driver.AllWell(), qPrintable(driver.Problems()));
    // The expected path is the folder plus the text exactly as typed: "picture" with PNG selected
    // stays "picture".
    QCOMPARE(result, QDir(folder.path()).filePath(typed));
    // The type chosen comes back with the name.
    QCOMPARE(chosenType, type);
}

// An existing name asks first: "no" goes back to the dialog, "yes" returns
// the name. The dialog itself leaves the file alone.
void tst_mdlDialog::saveAsksBeforeReplacing() {
    QTemporaryDir folder;
    const QString existing = QDir(folder.path()).filePath("keep.bmp");
    Write(existing, "original");
    QStringList questions;
    // Used for both rounds. It sets the folder and the name afresh, so the second round does not
    // depend on what the dialog kept after "no".
    auto typeAndConfirm = [&](QWidget* w) {
        QFileDialog* dialog = AsFileDialog(w, kSaveDialogName);
        dialog->setDirectory(folder.path());
        TypeName(dialog, QStringLiteral("keep.bmp"));
        ClickAccept(dialog);
    };
    // Makes a step action that notes the question and clicks the given button. The button is
    // captured by value because the parameter is gone when the action runs; the list is a local of
    // the test and outlives the dialog call.
    auto answer = [&](QMessageBox::StandardButton button) {
        return [&questions, button](QWidget* w) {
            QMessageBox* box = AsMessageBox(w);
            questions.append(box->text());
            box->button(button)->click();
        };
    };
    DialogDriver driver;
    // The order of the four steps is the claim under test: "no" must bring the save dialog back
    // before a second question can appear, and only "yes" ends the call.
    driver
        .Then(
            "save dialog", [](QWidget* w) { return AsFileDialog(w, kSaveDialogName); },
            typeAndConfirm)
        .Then(
            "first question", [](QWidget* w) { return AsMessageBox(w); }, answer(QMessageBox::No))
        .Then(
            "save dialog again", [](QWidget* w) { return AsFileDialog(w, kSaveDialogName); },
            typeAndConfirm)
        .Then(
            "second question", [](QWidget* w) { return AsMessageBox(w); },
            answer(QMessageBox::Yes));
    const QString result = RunSave();
    QVERIFY2(driver.AllWell(), qPrintable(driver.Problems()));
    QCOMPARE(result, existing);
    // Exactly two: one for each confirmation, so the first answer was neither remembered nor asked
    // twice.
    QCOMPARE(questions.size(), 2);
    QVERIFY2(questions[0].contains(u"keep.bmp"), qPrintable(questions[0]));
    // Agreeing to replace must not truncate the file; writing is left to whoever receives the
    // name.
    QFile file(existing);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("original"));
}

// A name in a folder that does not exist warns and keeps the dialog open.
void tst_mdlDialog::saveRefusesAMissingFolder() {
    QTemporaryDir folder;
    QString warning;
    SaveRefusingTypedName(folder.path(), QStringLiteral("nofolder/picture.bmp"), warning);
    // A failed check inside the helper returns from the helper only, so the test has to stop here
    // itself before it looks at a warning that may be empty.
    if (QTest::currentTestFailed()) return;
    QVERIFY2(warning.contains(u"nofolder"), qPrintable(warning));
    // The refusal must not have created the folder to make the name usable.
    QVERIFY(!QFileInfo::exists(QDir(folder.path()).filePath("nofolder")));
}

void tst_mdlDialog::saveRefusesANameWithDoubleQuotes_data() {
    QTest::addColumn<QString>("typed");
    // The quotes come after a folder part, so the check has to look at the whole typed text and
    // not just at its first character.
    QTest::newRow("quoted word inside a path") << QStringLiteral("out/say \"q\".bmp");
    QTest::newRow("two quoted names") << QStringLiteral("\"a.bmp\" \"b.bmp\"");
    // A lone quote encloses nothing, yet it is refused like a pair.
    QTest::newRow("one quote") << QStringLiteral("say\".bmp");
}

// The toolkit would read the quotes as a list of names and return another
// file than the one typed: the name is refused with a warning, and the
// dialog stays open with the name as typed.
void tst_mdlDialog::saveRefusesANameWithDoubleQuotes() {
    QFETCH(QString, typed);
    QTemporaryDir folder;
    // The first row names a file in "out". With that folder present, the warning cannot be the one
    // for a missing folder.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("out")));
    QString warning;
    SaveRefusingTypedName(folder.path(), typed, warning);
    if (QTest::currentTestFailed()) return;
    // Looks for the quote character and the words for "cannot be used", which tells this warning
    // from others the dialog can give.
    QVERIFY2(warning.contains(u'"') && warning.contains(u"使えません"), qPrintable(warning));
}

void tst_mdlDialog::longPathComesBackWhole_data() {
    QTest::addColumn<bool>("save");
    QTest::newRow("open") << false;
    QTest::newRow("save") << true;
}

// Paths longer than 255 bytes are ordinary here and come back whole.
void tst_mdlDialog::longPathComesBackWhole() {
    QFETCH(bool, save);
    QTemporaryDir folder;
    QString deep = folder.path();
    // Adds three parts of 101 characters, slash included, so 303 on top of the temporary path.
    // Each folder name stays at 100, because file systems commonly limit a single name to 255
    // bytes even where longer paths are allowed.
    for (char part : {'p', 'q', 'r'}) deep += u'/' + QString(100, QLatin1Char(part));
    QVERIFY(QDir().mkpath(deep));
    const QString path = deep + QStringLiteral("/模様の長いﾌｧｲﾙ名.bmp");
    // Guards the premise in encoded bytes, not characters; in UTF-8 each Japanese character of the
    // name takes three.
    QVERIFY(QFile::encodeName(path).size() > 255);
    // Opening needs an existing file. For saving it must be absent, or a replace question would
    // appear that no step answers.
    if (!save) Write(path);

    const char* name = save ? kSaveDialogName : kOpenDialogName;
    DialogDriver driver;
    driver.Then(
        "the dialog", [name](QWidget* w) { return AsFileDialog(w, name); },
        [name, path](QWidget* w) {
            QFileDialog* dialog = AsFileDialog(w, name);
            TypeName(dialog, path);
            ClickAccept(dialog);
        });
    // Neither call names a starting folder, so the absolute path typed has to be enough to find
    // the place.
    const QString result = save ? RunSave() : RunOpen(QString());
    QVERIFY2(driver.AllWell(), qPrintable(driver.Problems()));
    QCOMPARE(result, path);
}

QTEST_MAIN(tst_mdlDialog)
#include "tst_mdlDialog.moc"
