#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSize>
#include <QString>
#include <QtEndian>

#include <cstring>

// Small pictures for the tests of what is taken as an image: a JPEG, a PNG
// or a GIF (Qt writes no GIF, so one is put together here), whole or cut.
namespace testsupport {

// A picture with detail in every row, so that a cut file lacks real data.
inline QImage patternImage(int width = 64, int height = 48)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixelColor(x, y, QColor((x * 37) % 256, (y * 53) % 256, (x * y) % 256));
    return picture;
}

// An 8-bit GIF whose codes are sent as plain 9-bit literals, a clear code
// before every 200 pixels, so that the code width never grows.
inline QByteArray gifBytes(int width = 64, int height = 48)
{
    QByteArray out("GIF89a");
    const auto put16 = [&out](quint16 v) {
        out.append(char(v & 0xFF));
        out.append(char(v >> 8));
    };
    put16(quint16(width));
    put16(quint16(height));
    out.append(char(0xF7)).append('\0').append('\0');
    for (int i = 0; i < 256; ++i)
        out.append(char(i)).append(char(255 - i)).append(char((i * 7) % 256));
    out.append(',');
    put16(0);
    put16(0);
    put16(quint16(width));
    put16(quint16(height));
    out.append('\0').append('\x08');
    QByteArray codes;
    quint32 bits = 0;
    int count = 0;
    const auto code = [&](quint32 c) {
        bits |= c << count;
        count += 9;
        while (count >= 8) {
            codes.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    for (int i = 0; i < width * height; ++i) {
        if (i % 200 == 0)
            code(256);
        code(quint32(((i % width) * (i / width)) % 256));
    }
    code(257);
    if (count > 0)
        codes.append(char(bits & 0xFF));
    for (qsizetype i = 0; i < codes.size(); i += 255) {
        const QByteArray block = codes.mid(i, 255);
        out.append(char(block.size())).append(block);
    }
    out.append('\0').append(';');
    return out;
}

// "JPEG", "PNG" or "GIF".
inline QByteArray imageBytes(const QByteArray& format)
{
    if (format == "GIF")
        return gifBytes();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    patternImage().save(&buffer, format.constData());
    return bytes;
}

// A camera-sized picture, 10000 × 8000 pixels (80 megapixels), in "JPEG" or
// "PNG" (truecolour, as photos are), written into `folder` once per test
// program; its path. Bands of colour across it, so that either file stays
// near a megabyte. Decoded whole it takes 320 MB.
inline QString largePicture(const QString& folder, const QByteArray& format)
{
    static const QSize size(10000, 8000);
    const QString path = QDir(folder).filePath(QStringLiteral("large-photo.") +
                                               QString::fromLatin1(format).toLower());
    if (QFileInfo::exists(path))
        return path;
    QImage picture(size, QImage::Format_RGB888);
    QByteArray row(size.width() * 3, '\0');
    for (int y = 0; y < size.height(); ++y) {
        if (y % 500 == 0)
            for (int x = 0; x < size.width(); ++x) {
                row[3 * x] = char(112 + (y / 500) * 8);
                row[3 * x + 1] = char(193 - (x / 1000) * 12);
                row[3 * x + 2] = char(179);
            }
        std::memcpy(picture.scanLine(y), row.constData(), size_t(row.size()));
    }
    QImageWriter writer(path, format);
    // PNG's quality is its compression: 60 compresses the bands fast.
    writer.setQuality(format == "PNG" ? 60 : 85);
    return writer.write(picture) ? path : QString();
}

// Holds Qt's allocation limit for a decoded picture at `megabytes` while it
// lives: under 32 MB a picture of largePicture() cannot be decoded whole.
class AllocationLimit {
  public:
    explicit AllocationLimit(int megabytes) : _before(QImageReader::allocationLimit())
    {
        QImageReader::setAllocationLimit(megabytes);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(_before); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

  private:
    int _before;
};

// The first half of a file, as a transfer or a copy that broke off leaves it.
inline QByteArray cutShort(const QByteArray& bytes)
{
    return bytes.left(bytes.size() / 2);
}

} // namespace testsupport
