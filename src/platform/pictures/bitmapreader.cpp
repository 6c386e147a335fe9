// Windows bitmap files, decoded row by row into a picture no larger than a tile needs.

#include "platform/pictures/picture.h"
#include "platform/pictures/picturereaders.h"
#include "platform/text/failure.h"
#include "platform/text/texts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

namespace quiltora::pictureio {
namespace {

// Thrown when the file ends before data that the headers call for.
[[noreturn]] void failCutShort()
{
    throw Exception(QString::fromUtf16(texts::StreamReadError));
}

// Thrown for a header whose fields fall outside what this reader accepts.
[[noreturn]] void failInvalid()
{
    throw Exception(QString::fromUtf16(texts::InvalidBitmap));
}

quint16 le16(const uchar *p)
{
    return quint16(p[0] | p[1] << 8);
}

quint32 le32(const uchar *p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// Values of the info header's compression field; readFormat rejects any other value.
enum Compression : quint32 { Rgb = 0, Rle8 = 1, Rle4 = 2, Bitfields = 3, AlphaBitfields = 6 };

// One colour channel of a 16- or 32-bit pixel, widened to 8 bits.
struct Channel {
    quint32 mask = 0;
    int shift = 0;
    // Top is the channel's largest value once shifted down; it stays 1 without a mask, so of never
    // divides by zero.
    quint64 top = 1;

    explicit Channel(quint32 m = 0) : mask(m)
    {
        if (mask) {
            // Mask 0x03e0, for example, gives shift 5 and top 31, so a channel value of 16 widens
            // to 16 * 255 / 31 = 131 and 31 widens to 255.
            shift = std::countr_zero(mask);
            top = mask >> shift;
        }
    }
    // in 64 bits: a channel may be 32 bits wide, and 255 times its top value needs 40
    int of(quint32 pixel) const { return mask ? int(quint64((pixel & mask) >> shift) * 255 / top) : 0; }
};

struct Format {
    qint64 width = 0;
    qint64 height = 0;
    bool topDown = false;
    int bits = 0;
    quint32 compression = Rgb;
    quint32 imageBytes = 0; // compressed size, when the header gives one
    std::array<Channel, 3> channels;
    std::array<QRgb, 256> palette;
};

// Reads forwards through the file in large pieces; skipping ahead reads nothing.
class Stream {
public:
    // next_ is the file offset just past the buffered bytes, and pos_ .. end_ is the part of the
    // buffer not yet read.
    Stream(const ReadOnlyFile &file, qint64 offset) : file_(file), next_(offset), buffer_(1 << 16) {}

    // The file offset of the byte that byte() returns next.
    qint64 position() const { return next_ - (end_ - pos_); }
    qint64 remaining() const { return file_.size() - position(); }
    uchar byte()
    {
        if (pos_ == end_)
            refill();
        return buffer_[size_t(pos_++)];
    }
    void skip(qint64 n)
    {
        // A skip inside the buffer only moves pos_; a longer one moves next_ and empties the
        // buffer, so the next byte() reads from the new offset.
        if (n <= end_ - pos_) {
            pos_ += n;
            return;
        }
        next_ += n - (end_ - pos_);
        pos_ = end_ = 0;
    }

private:
    void refill()
    {
        // Reads a full buffer, or less near the end of the file; with nothing left, the file is
        // cut short.
        const qint64 n = std::min<qint64>(qint64(buffer_.size()), file_.size() - next_);
        if (n <= 0)
            failCutShort();
        file_.readAt(next_, reinterpret_cast<char *>(buffer_.data()), n);
        next_ += n;
        pos_ = 0;
        end_ = n;
    }

    const ReadOnlyFile &file_;
    qint64 next_;
    std::vector<uchar> buffer_;
    qint64 pos_ = 0;
    qint64 end_ = 0;
};

// Whole steps per axis, no larger than the side over what a tile needs of it, so the kept pixels
// never fall short of smallestCovering.
struct Steps {
    qint64 x = 1;
    qint64 y = 1;
};

// Floor division keeps the steps small enough: a width of 1500 with 1000 needed gives step 1, and
// 4000 gives step 4.
Steps reductionSteps(qint64 width, qint64 height, int coverSide)
{
    const QSize needed = smallestCovering(QSize(int(width), int(height)), coverSide);
    return {width / needed.width(), height / needed.height()};
}

Format readFormat(const ReadOnlyFile &file, qint64 &dataOffset)
{
    // The 14-byte file header holds "BM" and, at byte 10, the offset of the pixel data.
    uchar fileHeader[14];
    file.readAt(0, reinterpret_cast<char *>(fileHeader), sizeof fileHeader);
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M')
        failInvalid();
    dataOffset = le32(fileHeader + 10);

    // Sized for the largest accepted info header. Its first 4 bytes give the header's size, and
    // only then is the whole header read.
    std::array<uchar, 124> info{};
    file.readAt(14, reinterpret_cast<char *>(info.data()), 4);
    const quint32 infoSize = le32(info.data());
    // The 12-byte core header has 16-bit sizes and no compression field, so it can only describe
    // palette or 24-bit pixels.
    const bool core = infoSize == 12;
    if (!core && infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124)
        failInvalid();
    file.readAt(14, reinterpret_cast<char *>(info.data()), infoSize);

    Format f;
    quint32 colours = 0;
    qint64 headerEnd = 14 + infoSize;
    if (core) {
        f.width = le16(&info[4]);
        f.height = le16(&info[6]);
        f.bits = le16(&info[10]);
        if (f.bits == 16 || f.bits == 32)
            failInvalid();
    } else {
        // The sizes are signed 32-bit fields; a negative height marks rows stored top-down.
        f.width = qint32(le32(&info[4]));
        f.height = qint32(le32(&info[8]));
        f.bits = le16(&info[14]);
        f.compression = le32(&info[16]);
        f.imageBytes = le32(&info[20]);
        colours = le32(&info[32]);
    }
    if (f.height < 0) {
        f.topDown = true;
        f.height = -f.height;
    }
    if (f.width <= 0 || f.height == 0)
        failInvalid();
    if (f.bits != 1 && f.bits != 4 && f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32)
        failInvalid();
    switch (f.compression) {
    case Rgb:
        break;
    case Rle8:
    case Rle4:
        // Run-length data needs its own bit depth and rows stored bottom-up.
        if (f.bits != (f.compression == Rle8 ? 8 : 4) || f.topDown)
            failInvalid();
        break;
    case Bitfields:
    case AlphaBitfields:
        if (f.bits != 16 && f.bits != 32)
            failInvalid();
        break;
    default:
        failInvalid();
    }
    checkPixelCount(f.width, f.height);

    if (f.compression == Bitfields || f.compression == AlphaBitfields) {
        std::array<uchar, 12> masks{};
        // Info headers of 52 bytes or more hold the masks themselves. A 40-byte header has them
        // after it, and with AlphaBitfields a fourth, unused alpha mask too, which headerEnd
        // passes over.
        if (infoSize >= 52) {
            std::copy_n(&info[40], 12, masks.begin());
        } else {
            file.readAt(headerEnd, reinterpret_cast<char *>(masks.data()), 12);
            headerEnd += f.compression == AlphaBitfields ? 16 : 12;
        }
        for (int i = 0; i < 3; ++i)
            f.channels[size_t(i)] = Channel(le32(&masks[size_t(4 * i)]));
    } else if (f.bits == 16) {
        // Without bitfields, 16-bit pixels are 5-5-5 and 32-bit pixels are 8-8-8.
        f.channels = {Channel(0x7c00), Channel(0x03e0), Channel(0x001f)};
    } else if (f.bits == 32) {
        f.channels = {Channel(0xff0000), Channel(0x00ff00), Channel(0x0000ff)};
    }
    // The pixel data may not start inside the headers or masks.
    if (dataOffset < headerEnd)
        failInvalid();

    // Black fill makes indices past the stored entries read as black.
    f.palette.fill(qRgb(0, 0, 0));
    if (f.bits <= 8) {
        const int entryBytes = core ? 3 : 4;
        // a palette that runs into the pixel data is cut there
        const qint64 count =
            std::min<qint64>({colours ? colours : 1u << f.bits, 256, (dataOffset - headerEnd) / entryBytes});
        std::vector<uchar> entries(size_t(count * entryBytes));
        file.readAt(headerEnd, reinterpret_cast<char *>(entries.data()), qint64(entries.size()));
        for (qint64 i = 0; i < count; ++i) {
            const uchar *e = &entries[size_t(i * entryBytes)];
            // Core entries are 3 bytes and others 4, each stored blue, green, red.
            f.palette[size_t(i)] = qRgb(e[2], e[1], e[0]);
        }
    }
    return f;
}

QRgb colourOf(const Format &f, quint32 pixel)
{
    switch (f.bits) {
    case 24:
        // The bytes were assembled little-endian, so blue is the lowest byte and red the highest.
        return qRgb((pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff);
    case 16:
    case 32:
        return qRgb(f.channels[0].of(pixel), f.channels[1].of(pixel), f.channels[2].of(pixel));
    default:
        // For 1, 4 and 8 bits, the pixel value is a palette index.
        return f.palette[pixel & 0xff];
    }
}

void readUncompressed(const ReadOnlyFile &file, const Format &f, qint64 dataOffset, Steps steps, QImage &out)
{
    // Rows are padded to 4 bytes. A width of 5 at 24 bits gives 120 bits, so rowBytes is 15 and
    // stride is 16.
    const qint64 stride = (f.width * f.bits + 31) / 32 * 4;
    const qint64 rowBytes = (f.width * f.bits + 7) / 8;
    // the last row may come without its padding
    if (dataOffset + stride * (f.height - 1) + rowBytes > file.size())
        failCutShort();

    const qint64 stepX = steps.x;
    const qint64 stepY = steps.y;
    Stream in(file, dataOffset);
    const int rows = out.height();
    // kept rows in file order, so the file is only ever read forwards
    for (int k = 0; k < rows; ++k) {
        // k counts rows in file order. A bottom-up file stores the last output row first, so there
        // j runs backwards.
        const int j = f.topDown ? k : rows - 1 - k;
        const qint64 y = j * stepY;
        // Picture row y lies at file row height - 1 - y when rows are stored bottom-up.
        const qint64 rowStart = dataOffset + (f.topDown ? y : f.height - 1 - y) * stride;
        in.skip(rowStart - in.position());
        uchar current = 0;
        qint64 currentAt = -1;
        // Keeps one byte, so pixels that share a byte read it once; each move goes through skip
        // from the row's start.
        const auto byteAt = [&](qint64 offset) {
            if (offset != currentAt) {
                in.skip(rowStart + offset - in.position());
                current = in.byte();
                currentAt = offset;
            }
            return current;
        };
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(j));
        for (int i = 0; i < out.width(); ++i) {
            // With 4 bits, stepX 3 and i = 1, the bit offset is 12: byte 1, shifted by 8 - 4 - 4 =
            // 0, which is its low nibble.
            const qint64 bit = i * stepX * f.bits;
            quint32 pixel = 0;
            if (f.bits < 8) {
                pixel = (byteAt(bit / 8) >> (8 - f.bits - bit % 8)) & ((1u << f.bits) - 1);
            } else {
                // Bytes of wider pixels are joined little-endian, as colourOf expects.
                for (int b = 0; b < f.bits / 8; ++b)
                    pixel |= quint32(byteAt(bit / 8 + b)) << (8 * b);
            }
            line[i] = colourOf(f, pixel);
        }
    }
}

void readRunLength(const ReadOnlyFile &file, const Format &f, qint64 dataOffset, Steps steps, QImage &out)
{
    // imageBytes may be 0, and then only dataOffset itself is checked.
    if (dataOffset >= file.size() || dataOffset + f.imageBytes > file.size())
        failCutShort();

    const qint64 stepX = steps.x;
    const qint64 stepY = steps.y;
    const auto keptLine = [&](qint64 r) -> QRgb * {
        // r counts rows in file order, from the bottom. Only picture rows on a multiple of stepY
        // have an output line; for the others, painting just moves x.
        const qint64 y = f.height - 1 - r;
        if (r >= f.height || y % stepY != 0)
            return nullptr;
        return reinterpret_cast<QRgb *>(out.scanLine(int(y / stepY)));
    };
    qint64 x = 0;
    qint64 r = 0;
    QRgb *line = keptLine(0);
    // Pixels x .. x + count - 1 of the current row; only kept columns are looked at, so a long
    // run costs no more than the columns it covers in the reduced picture.
    const auto paint = [&](qint64 count, auto indexAt) {
        if (line) {
            const qint64 end = std::min(x + count, f.width);
            // Starts at the first kept column at or after x: with x 5 and stepX 4, that is column
            // 8. end drops pixels past the row's end.
            for (qint64 k = (x + stepX - 1) / stepX * stepX; k < end; k += stepX)
                line[k / stepX] = f.palette[size_t(indexAt(k - x))];
        }
        x += count;
    };
    const bool four = f.bits == 4;
    Stream in(file, dataOffset);
    // Data that ends early stops decoding quietly, and the rows not reached stay black.
    while (r < f.height && in.remaining() >= 2) {
        const uchar count = in.byte();
        const uchar code = in.byte();
        if (count > 0) {
            // In 4-bit data, a run alternates between the high and the low nibble of code.
            paint(count, [=](qint64 i) { return four ? (i % 2 ? code & 15 : code >> 4) : code; });
        } else if (code == 0) {
            x = 0;
            line = keptLine(++r);
        } else if (code == 1) {
            break;
        } else if (code == 2) {
            x += in.byte();
            r += in.byte();
            line = keptLine(r);
        } else {
            std::array<uchar, 255> pixels;
            // Two 4-bit pixels share a byte, so code 5 takes 3 bytes.
            const int bytes = four ? (code + 1) / 2 : code;
            for (int i = 0; i < bytes; ++i)
                pixels[size_t(i)] = in.byte();
            paint(code, [&](qint64 i) {
                return four ? (i % 2 ? pixels[size_t(i / 2)] & 15 : pixels[size_t(i / 2)] >> 4)
                            : pixels[size_t(i)];
            });
            // Literal runs are padded to an even byte count.
            if (bytes % 2)
                in.skip(1);
        }
    }
}

} // namespace

ReaderResult readBitmap(const ReadOnlyFile &file, int coverSide)
{
    if (file.size() < 14)
        failCutShort();
    qint64 dataOffset = 0;
    const Format f = readFormat(file, dataOffset);

    const Steps steps = reductionSteps(f.width, f.height, coverSide);
    // The size rounds up, so a width of 10 with step 3 keeps the 4 columns 0, 3, 6 and 9.
    QImage reduced(int((f.width + steps.x - 1) / steps.x), int((f.height + steps.y - 1) / steps.y),
                   QImage::Format_RGB32);
    // A null image means the reduced size could not be allocated.
    if (reduced.isNull())
        failInvalid();
    // what run-length data skips over stays black
    reduced.fill(Qt::black);
    if (f.compression == Rle8 || f.compression == Rle4)
        readRunLength(file, f, dataOffset, steps, reduced);
    else
        readUncompressed(file, f, dataOffset, steps, reduced);
    ReaderResult result;
    // stored is the file's full size; reduced holds only the kept pixels.
    result.stored = QSize(int(f.width), int(f.height));
    result.reduced = std::move(reduced);
    return result;
}

} // namespace quiltora::pictureio
