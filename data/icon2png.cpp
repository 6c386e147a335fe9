// Build-time helper: writes one size of the program icon as PNG for the desktop's icon theme. Pixel
// art is copied as drawn, never resampled, so a size without its own drawing fails here rather than
// reaching the theme blurred; the SVG is rendered at the size asked for.
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>

namespace {

QImage render(const QString &source, int size)
{
    if (!source.endsWith(QLatin1String(".svg")))
        return QImage(source).convertToFormat(QImage::Format_ARGB32);
    QSvgRenderer svg(source);
    if (!svg.isValid())
        return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

int main(int argc, char **argv)
{
    const int size = argc == 4 ? QString::fromLocal8Bit(argv[3]).toInt() : 0;
    if (size < 1) {
        std::fprintf(stderr, "usage: %s <icon.xpm|icon.svg> <icon.png> <size>\n", argv[0]);
        return 2;
    }
    const QImage icon = render(QString::fromLocal8Bit(argv[1]), size);
    if (icon.isNull()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    if (icon.size() != QSize(size, size)) {
        std::fprintf(stderr, "%s: %s is %d x %d, not %d x %d\n", argv[0], argv[1], icon.width(),
                     icon.height(), size, size);
        return 1;
    }
    if (!icon.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
