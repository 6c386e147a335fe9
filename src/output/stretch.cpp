/*
 * Resizes an image so that dark marks on a white ground survive shrinking. spans maps each target
 * column and each target row to its source range once. stretchBlackOnWhite then ANDs each row
 * range into one merged line, and ANDs each column range of that line into a target pixel.
 */
#include "output/stretch.h"

#include <algorithm>
#include <vector>

namespace quiltora {

namespace {

struct Span {
    int first;
    int end;
};

std::vector<Span> spans(int source, int target)
{
    std::vector<Span> result(static_cast<size_t>(target));
    for (int i = 0; i < target; ++i) {
        // The products are taken in 64 bits so that i * source cannot overflow. Shrinking 5 to 2
        // gives the spans [0,2) and [2,5). Enlarging 2 to 5 gives firsts 0,0,0,1,1, each with its
        // end raised to one past its first.
        const int first = static_cast<int>(qint64(i) * source / target);
        const int end = static_cast<int>(qint64(i + 1) * source / target);
        result[static_cast<size_t>(i)] = {first, std::max(end, first + 1)};
    }
    return result;
}

} // namespace

QImage stretchBlackOnWhite(const QImage &src, QSize target)
{
    if (src.isNull() || target.isEmpty())
        return {};
    const QImage in = src.convertToFormat(QImage::Format_RGB32);
    QImage out(target, QImage::Format_RGB32);
    if (out.isNull())
        return {};

    const std::vector<Span> columns = spans(in.width(), target.width());
    const std::vector<Span> rows = spans(in.height(), target.height());
    std::vector<QRgb> merged(static_cast<size_t>(in.width()));
    for (int y = 0; y < target.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        const Span r = rows[static_cast<size_t>(y)];
        // When shrinking, each first is above the one before it, so an equal first happens only
        // when enlarging. There every span is one source row, and the line above is already the
        // same result.
        if (y > 0 && r.first == rows[static_cast<size_t>(y) - 1].first) { // a repeated row when enlarging
            std::copy_n(reinterpret_cast<const QRgb *>(out.constScanLine(y - 1)), target.width(), line);
            continue;
        }
        // The rows are ANDed once here, so each target pixel only has its columns left to merge.
        const auto *first = reinterpret_cast<const QRgb *>(in.constScanLine(r.first));
        std::copy_n(first, in.width(), merged.begin());
        for (int sy = r.first + 1; sy < r.end; ++sy) {
            const auto *more = reinterpret_cast<const QRgb *>(in.constScanLine(sy));
            for (int x = 0; x < in.width(); ++x)
                merged[static_cast<size_t>(x)] &= more[x];
        }
        for (int x = 0; x < target.width(); ++x) {
            const Span c = columns[static_cast<size_t>(x)];
            QRgb value = merged[static_cast<size_t>(c.first)];
            for (int sx = c.first + 1; sx < c.end; ++sx)
                value &= merged[static_cast<size_t>(sx)];
            line[x] = value;
        }
    }
    return out;
}

} // namespace quiltora
