// Build-time helper: writes the program icon as PNG for the desktop's icon theme, enlarged by whole
// pixels so the bigger theme sizes stay crisp instead of being blurred by the desktop's own scaling.
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    const int factor = argc == 4 ? QString::fromLocal8Bit(argv[3]).toInt() : 0;
    if (factor < 1) {
        std::fprintf(stderr, "usage: %s <icon.xpm> <icon.png> <whole-pixel factor>\n", argv[0]);
        return 2;
    }
    const QImage icon(QString::fromLocal8Bit(argv[1]));
    if (icon.isNull()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    const QImage png = icon.convertToFormat(QImage::Format_ARGB32)
                           .scaled(icon.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!png.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
