// Stands in for a file manager in the end-to-end run: a small window that
// starts an X drag-and-drop of the files named on its command line when
// pressed, offering to copy or to move them as a file manager does (Shift
// held proposes the move). Each drag's outcome is printed as a line:
// "copy", "move", "link" or "ignore".
//
//     e2e_drag_source X Y FILE...   (the window's top-left corner on the screen)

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
    explicit DragSource(QList<QUrl> files) : files_(std::move(files)) {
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
        const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        const char* word = done == Qt::CopyAction   ? "copy"
                           : done == Qt::MoveAction ? "move"
                           : done == Qt::LinkAction ? "link"
                                                    : "ignore";
        std::printf("%s\n", word);
        std::fflush(stdout);
    }

private:
    QList<QUrl> files_;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: e2e_drag_source X Y FILE...\n");
        return 2;
    }
    QList<QUrl> files;
    for (const QString& file : arguments.mid(3)) files << QUrl::fromLocalFile(file);
    DragSource window(files);
    window.move(arguments[1].toInt(), arguments[2].toInt());
    window.show();
    return QApplication::exec();
}
