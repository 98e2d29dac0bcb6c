#include "app/core/images/image_check.h"

#include "app/l10n/ux_localizations.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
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
        _refusedAllocation = false;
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
    // Qt refused to allocate the image at the size asked for.
    bool refusedAllocation() const { return _refusedAllocation; }

  private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type != QtDebugMsg && type != QtInfoMsg && context.category &&
            qstrncmp(context.category, "qt.gui.imageio", 14) == 0 &&
            QThread::currentThread() == _thread.load()) {
            ++_count;
            if (text.contains(QLatin1String("allocation limit")))
                _refusedAllocation = true;
        }
        // Qt hands back its default handler when none was installed.
        if (const QtMessageHandler previous = _previous)
            previous(type, context, text);
    }

    static inline std::atomic<QtMessageHandler> _previous = nullptr;
    static inline std::atomic<QThread*> _thread = nullptr;
    static inline std::atomic<int> _count = 0;
    static inline std::atomic<bool> _refusedAllocation = false;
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

ImageCheck::Result ImageCheck::read(const QString& path, QSize bound, Qt::AspectRatioMode mode)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result{.refusal = Refusal::notImage};
    return read(&file, bound, mode);
}

ImageCheck::Result ImageCheck::read(QIODevice* device, QSize bound, Qt::AspectRatioMode mode)
{
    const qint64 start = device->pos();
    QImageReader reader(device);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    Result result;
    const QByteArray format = reader.format();
    if (!acceptedFormats().contains(format)) {
        result.refusal = Refusal::notImage;
        return result;
    }
    result.fullSize = reader.size();
    limitReadSize(reader, bound, mode);
    {
        const DecoderWarnings warnings;
        result.image = reader.read();
        if (warnings.refusedAllocation())
            result.refusal = Refusal::tooLarge;
        else if (warnings.any() || result.image.isNull())
            result.refusal = Refusal::damaged;
    }
    if (result.refusal == Refusal::none && format == "gif" &&
        (!device->seek(start) || !gifIsComplete(device->readAll())))
        result.refusal = Refusal::damaged;
    if (result.refusal != Refusal::none)
        result.image = QImage();
    return result;
}

QSize ImageCheck::screenBound()
{
    QSize bound;
    for (const QScreen* screen : QGuiApplication::screens())
        bound = bound.expandedTo(screen->size() * screen->devicePixelRatio());
    return bound.isEmpty() ? QSize(3840, 2160) : bound;
}

void ImageCheck::limitReadSize(QImageReader& reader, QSize bound, Qt::AspectRatioMode mode)
{
    const QSize full = reader.size();
    if (full.isEmpty() || bound.isEmpty())
        return;
    // The bound is for the picture as shown; a photo taken upright is often
    // stored on its side, and the scaled size applies to what is stored.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        bound.transpose();
    const QSize target = full.scaled(bound, mode);
    // Proportions kept, so smaller in one direction is smaller in both.
    if (target.width() < full.width() || target.height() < full.height())
        reader.setScaledSize(target.boundedTo(full).expandedTo(QSize(1, 1)));
}

QString ImageCheck::refusalText(const Result& result)
{
    const UxLocalizations l10n;
    switch (result.refusal) {
    case Refusal::none:
        break;
    case Refusal::notImage:
        return l10n.pictureNotAnImage();
    case Refusal::damaged:
        return l10n.pictureDamaged();
    case Refusal::tooLarge:
        return l10n.pictureTooLarge(result.fullSize.width(), result.fullSize.height());
    }
    return QString();
}
