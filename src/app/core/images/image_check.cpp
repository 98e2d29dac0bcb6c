#include "app/core/images/image_check.h"

#include <QFile>
#include <QImageReader>
#include <QThread>

#include <atomic>

namespace {

// The warnings that Qt's image decoders give while one decode runs on this
// thread: libjpeg reports corrupt or missing data only this way. Decodes run
// on the main thread only, one at a time; the state is static so that a
// message from another thread never reaches a watcher that is gone.
class DecoderWarnings {
  public:
    DecoderWarnings()
    {
        _count = 0;
        _thread = QThread::currentThread();
        _previous = qInstallMessageHandler(&DecoderWarnings::handle);
    }
    ~DecoderWarnings()
    {
        qInstallMessageHandler(_previous);
        _thread = nullptr;
    }
    DecoderWarnings(const DecoderWarnings&) = delete;
    DecoderWarnings& operator=(const DecoderWarnings&) = delete;

    bool any() const { return _count > 0; }

  private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type != QtDebugMsg && type != QtInfoMsg && context.category &&
            qstrncmp(context.category, "qt.gui.imageio", 14) == 0 &&
            QThread::currentThread() == _thread.load())
            ++_count;
        // Qt hands back its default handler when none was installed.
        if (const QtMessageHandler previous = _previous)
            previous(type, context, text);
    }

    static inline std::atomic<QtMessageHandler> _previous = nullptr;
    static inline std::atomic<QThread*> _thread = nullptr;
    static inline std::atomic<int> _count = 0;
};

// Whether the first image of a GIF is there whole: its data blocks end with
// their terminator inside the bytes. Qt's GIF decoder shows a cut image
// without a complaint.
bool gifIsComplete(const QByteArray& data)
{
    const auto at = [&](qsizetype i) { return quint8(data.at(i)); };
    qsizetype i = 13;
    if (data.size() < i)
        return false;
    if (at(10) & 0x80)
        i += 3 * (qsizetype(1) << ((at(10) & 0x07) + 1));
    const auto skipBlocks = [&]() {
        while (i < data.size()) {
            const qsizetype length = at(i);
            ++i;
            if (length == 0)
                return true;
            i += length;
        }
        return false;
    };
    while (i < data.size()) {
        const quint8 kind = at(i);
        if (kind == 0x21) { // extension: label, then data blocks
            i += 2;
            if (!skipBlocks())
                return false;
        } else if (kind == 0x2C) { // image: descriptor, colour table, code size, data
            if (i + 10 > data.size())
                return false;
            const quint8 flags = at(i + 9);
            i += 10;
            if (flags & 0x80)
                i += 3 * (qsizetype(1) << ((flags & 0x07) + 1));
            i += 1;
            return skipBlocks();
        } else {
            return false; // the trailer or damage before any image
        }
    }
    return false;
}

} // namespace

const QList<QByteArray>& ImageCheck::acceptedFormats()
{
    static const QList<QByteArray> formats{"jpeg", "png", "gif"};
    return formats;
}

QImage ImageCheck::decode(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decode(&file);
}

QImage ImageCheck::decode(QIODevice* device)
{
    const qint64 start = device->pos();
    QImageReader reader(device);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    if (!acceptedFormats().contains(format))
        return {};
    QImage image;
    {
        const DecoderWarnings warnings;
        image = reader.read();
        if (warnings.any())
            return {};
    }
    if (image.isNull())
        return {};
    if (format == "gif") {
        if (!device->seek(start) || !gifIsComplete(device->readAll()))
            return {};
    }
    return image;
}
