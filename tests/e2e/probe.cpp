// Looks at what scripts/test-package.sh cannot see from the shell:
//   quiltora_probe pixel WINDOW X Y   the colour on screen at (X, Y) in the X window WINDOW: "R G B"
//   quiltora_probe image FILE X Y     a picture file's format, size and colour at (X, Y):
//                                     "jpeg W H R G B"; the whole file must decode
//   quiltora_probe screen FILE        saves a picture of the whole screen as PNG, for a failed step
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

namespace {

int usage(const char *program)
{
    std::fprintf(stderr, "usage: %s pixel WINDOW X Y | image FILE X Y | screen FILE\n", program);
    return 2;
}

void printColour(const QColor &colour)
{
    std::printf("%d %d %d\n", colour.red(), colour.green(), colour.blue());
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 3 && arguments[1] == u"screen") {
        QScreen *screen = QGuiApplication::primaryScreen();
        return screen && screen->grabWindow(0).save(arguments[2], "PNG") ? 0 : 1;
    }
    if (arguments.size() != 5)
        return usage(argv[0]);
    bool xOk = false;
    bool yOk = false;
    const int x = arguments[3].toInt(&xOk);
    const int y = arguments[4].toInt(&yOk);
    if (!xOk || !yOk)
        return usage(argv[0]);

    if (arguments[1] == u"pixel") {
        bool windowOk = false;
        const WId window = arguments[2].toULongLong(&windowOk, 0);
        QScreen *screen = QGuiApplication::primaryScreen();
        if (!windowOk || !screen)
            return usage(argv[0]);
        const QImage grabbed = screen->grabWindow(window, x, y, 1, 1).toImage();
        if (grabbed.isNull()) {
            std::fprintf(stderr, "no picture of window %s\n", qPrintable(arguments[2]));
            return 1;
        }
        printColour(grabbed.pixelColor(0, 0));
        return 0;
    }
    if (arguments[1] == u"image") {
        QImageReader reader(arguments[2]);
        const QByteArray format = reader.format();
        const QImage image = reader.read();
        if (image.isNull()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(arguments[2]), qPrintable(reader.errorString()));
            return 1;
        }
        if (!image.rect().contains(x, y)) {
            std::fprintf(stderr, "(%d, %d) lies outside the %dx%d picture\n", x, y, image.width(),
                         image.height());
            return 1;
        }
        std::printf("%s %d %d ", format.constData(), image.width(), image.height());
        printColour(image.pixelColor(x, y));
        return 0;
    }
    return usage(argv[0]);
}
