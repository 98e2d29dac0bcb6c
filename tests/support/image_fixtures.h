#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QtEndian>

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

// The first half of a file, as a transfer or a copy that broke off leaves it.
inline QByteArray cutShort(const QByteArray& bytes)
{
    return bytes.left(bytes.size() / 2);
}

} // namespace testsupport
