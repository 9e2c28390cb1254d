// Stands in for a file manager in the end-to-end run: a small window that
// starts an X drag-and-drop of the files named on its command line when
// pressed, offering to copy or to move them as a file manager does (Shift
// held proposes the move), or, with --move-only, offering the move alone
// as GTK file managers do with Shift held. Each drag's outcome is printed as
// a line: "copy", "move", "link" or "ignore".
//
//     e2e_drag_source X Y [--move-only] FILE...   (X, Y: the window's top-left
//                                                  corner on the screen)

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource : public QWidget {
public:
    DragSource(QList<QUrl> files, bool moveOnly) : files_(std::move(files)), moveOnly_(moveOnly) {
        setWindowTitle(QStringLiteral("drag source"));
        setFixedSize(120, 120);
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, QColor(20, 90, 160));
        setPalette(colours);
    }

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls(files_);
        drag->setMimeData(data);
        const Qt::DropAction done =
            moveOnly_ ? drag->exec(Qt::MoveAction, Qt::MoveAction)
                      : drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        const char* word = done == Qt::CopyAction   ? "copy"
                           : done == Qt::MoveAction ? "move"
                           : done == Qt::LinkAction ? "link"
                                                    : "ignore";
        std::printf("%s\n", word);
        std::fflush(stdout);
    }

private:
    QList<QUrl> files_;
    bool moveOnly_;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: e2e_drag_source X Y FILE...\n");
        return 2;
    }
    QStringList names = arguments.mid(3);
    const bool moveOnly = names.value(0) == QLatin1String("--move-only");
    if (moveOnly) names.removeFirst();
    QList<QUrl> files;
    for (const QString& file : names) files << QUrl::fromLocalFile(file);
    DragSource window(files, moveOnly);
    window.move(arguments[1].toInt(), arguments[2].toInt());
    window.show();
    return QApplication::exec();
}
