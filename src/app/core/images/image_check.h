#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

class QIODevice;
class QImageReader;

// Whether a file is a whole picture of a kind the editor takes (JPEG, PNG or
// GIF, told by its content, not its name), read at the size it is used. Qt's
// decoders return what they could read of a damaged file: a JPEG cut short
// comes back with a grey lower half and only a warning, a GIF cut short with
// no word at all. Such a file is refused like one that does not decode.
//
// A camera's photo of 36 megapixels and more exceeds Qt's allocation limit
// when decoded whole, though any image viewer shows it: pictures are decoded
// at most at the size they are shown at (JPEG decodes at 1/2, 1/4 or 1/8 of
// its size cheaply, PNG row by row), never at full size when that is larger.
class ImageCheck {
  public:
    enum class Refusal { none, notImage, damaged, tooLarge };
    struct Result {
        QImage image;
        Refusal refusal = Refusal::none;
        // The picture's own size, as its file says (invalid when unknown).
        QSize fullSize;

        bool isTaken() const { return refusal == Refusal::none; }
    };

    // Enough to tell a whole picture from a damaged one: every part of the
    // file is decoded, at a size a check can afford.
    static constexpr QSize checkBound{2048, 2048};

    static const QList<QByteArray>& acceptedFormats();

    // The picture scaled down to fit inside `bound` (or, by expanding, to
    // cover it), never scaled up; refused when the file is no whole picture
    // of an accepted format, or when even that size cannot be decoded.
    static Result read(const QString& path, QSize bound,
                       Qt::AspectRatioMode mode = Qt::KeepAspectRatio);
    static Result read(QIODevice* device, QSize bound,
                       Qt::AspectRatioMode mode = Qt::KeepAspectRatio);
    static Result check(const QString& path) { return read(path, checkBound); }

    // The largest screen, in device pixels: no picture is shown larger.
    static QSize screenBound();

    // Has the reader decode at most the size that `bound` asks for.
    static void limitReadSize(QImageReader& reader, QSize bound,
                              Qt::AspectRatioMode mode = Qt::KeepAspectRatio);

    // What the writer is told of a refused picture, in the current language.
    static QString refusalText(const Result& result);
};
