/*
 * Every way of making a Picture yields the same empty one, whose kind is Empty, whose size is null
 * and whose rendering is a null image, and pictureKindForExtension knows no kind for any
 * extension.
 */
#pragma once
// Placeholder until the picture readers land.
#include <QImage>
#include <QString>
#include <optional>
namespace quiltora {
class Picture {
public:
    enum class Kind { Empty, Bitmap, Jpeg };
    Picture() = default;
    static Picture loadBitmap(const QString &) { return {}; }
    static Picture loadJpeg(const QString &) { return {}; }
    static Picture fromImage(const QImage &) { return {}; }
    Kind kind() const { return Kind::Empty; }
    bool isEmpty() const { return true; }
    QSize size() const { return {}; }
    QImage rendered(QSize) const { return {}; }
};
inline std::optional<Picture::Kind> pictureKindForExtension(QStringView) { return {}; }
}
