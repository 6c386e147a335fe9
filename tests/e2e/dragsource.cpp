// Stands in for the file manager in scripts/test-package.sh: a small window that drags the files
// named on its command line, as file URLs, when the mouse is pressed on it, and prints how the drop
// ended: "accepted" and what the receiver did with the files (copy, move, link), or "ignored".
#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource : public QWidget {
public:
    explicit DragSource(QList<QUrl> urls) : urls_(std::move(urls))
    {
        setWindowTitle(QStringLiteral("quiltora-dragsource"));
        setFixedSize(160, 120);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::darkCyan);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        auto *data = new QMimeData;
        data->setUrls(urls_);
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        // what a file manager offers; the receiver picks
        const Qt::DropAction done =
            drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
        const char *action = done == Qt::MoveAction ? "move" : done == Qt::LinkAction ? "link" : "copy";
        if (done == Qt::IgnoreAction)
            std::printf("ignored\n");
        else
            std::printf("accepted %s\n", action);
        std::fflush(stdout);
    }

private:
    QList<QUrl> urls_;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QList<QUrl> urls;
    for (const QString &argument : application.arguments().mid(1))
        urls << QUrl::fromLocalFile(QFileInfo(argument).absoluteFilePath());
    if (urls.isEmpty()) {
        std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
        return 2;
    }
    DragSource source(urls);
    source.show();
    return application.exec();
}
