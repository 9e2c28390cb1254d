#include <QAction>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

#include "app/frmMain.h"

namespace {

QString Text(const char* path) {
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// The rows of the README's key table: the keys of a row, and its command.
QList<std::pair<QStringList, QString>> KeyTable(const QString& readme) {
    QList<std::pair<QStringList, QString>> rows;
    bool inTable = false;
    for (const QString& line : readme.split(u'\n')) {
        if (line.startsWith(QStringLiteral("| key | command |"))) {
            inTable = true;
            continue;
        }
        if (!inTable) continue;
        if (!line.startsWith(u'|')) break;
        const QStringList cells = line.split(u'|');
        if (cells.size() < 3 || cells[1].startsWith(QStringLiteral("---"))) continue;
        rows.append({cells[1].trimmed().split(QStringLiteral(", ")), cells[2].trimmed()});
    }
    return rows;
}

}  // namespace

// What the README promises a newcomer, held to the program and the build.
class tst_Readme : public QObject {
    Q_OBJECT

private slots:
    void keyTableHoldsEveryKeyOfTheMenus();
    void benchmarksAreNamedWhereTheyAreBuilt();
};

// Every key of every menu item stands in the key table, in the row of that
// item; F10, which opens the menus, too.
void tst_Readme::keyTableHoldsEveryKeyOfTheMenus() {
    const auto rows = KeyTable(Text(PRISMULE_README));
    QVERIFY(!rows.isEmpty());
    app::frmMain form;
    int keys = 0;
    for (const QMenu* menu : form.findChildren<QMenu*>()) {
        for (const QAction* item : menu->actions()) {
            for (const QKeySequence& key : item->shortcuts()) {
                const QString name = key.toString(QKeySequence::PortableText);
                bool listed = false;
                for (const auto& [rowKeys, command] : rows)
                    listed = listed || (rowKeys.contains(name) && command.contains(item->text()));
                QVERIFY2(listed, qPrintable(name + u' ' + item->text()));
                ++keys;
            }
        }
    }
    QVERIFY(keys >= 15);
    bool f10 = false;
    for (const auto& row : rows) f10 = f10 || row.first.contains(QStringLiteral("F10"));
    QVERIFY(f10);
}

// The test command builds the benchmarks into build-test/bench/; the README
// names each of them there.
void tst_Readme::benchmarksAreNamedWhereTheyAreBuilt() {
    const QString readme = Text(PRISMULE_README);
    const QRegularExpression program(QStringLiteral("add_executable\\((\\w+)"));
    QStringList programs;
    for (const auto& match : program.globalMatch(Text(PRISMULE_BENCH_LIST)))
        programs << match.captured(1);
    QCOMPARE(programs.size(), 3);
    for (const QString& name : programs)
        QVERIFY2(readme.contains(QStringLiteral("`build-test/bench/") + name + u'`'),
                 qPrintable(name));
}

QTEST_MAIN(tst_Readme)
#include "tst_Readme.moc"
