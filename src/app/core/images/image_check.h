#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

class QIODevice;

// Whether a file is a whole picture of a kind the editor takes (JPEG, PNG or
// GIF, told by its content, not its name). Qt's decoders return what they
// could read of a damaged file: a JPEG cut short comes back with a grey lower
// half and only a warning, a GIF cut short with no word at all. Such a file
// is refused like one that does not decode.
class ImageCheck {
  public:
    static const QList<QByteArray>& acceptedFormats();

    // The picture, or a null image when the file is not a whole picture of an
    // accepted format.
    static QImage decode(const QString& path);
    static QImage decode(QIODevice* device);
    static bool isWholeImage(const QString& path) { return !decode(path).isNull(); }
};
