/*
 * Paints a soft shadow by drawing the card's shape in black, blurring its alpha, tinting the
 * result and keeping it as a pixmap. ShadowPainter::paint() builds a picture only when its cache
 * has none under the key, then leaves the drawing to drawPicture(), which splits it up under a
 * complex clip. Callers use ShadowPainter::margin() to learn how much room to leave around the
 * card.
 */
#include "app/widgets/painting/shadow_painter.h"

#include <QCache>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace {

// Three box blurs approach a Gaussian; each pass runs over rows then columns.
void boxBlurAlpha(QImage& image, int radius)
{
    if (radius < 1)
        return;
    const int w = image.width();
    const int h = image.height();
    std::vector<int> line(std::max(w, h));
    auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w;
        const int inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto at = [&](int i) -> uchar& {
                const int x = horizontal ? i : o;
                const int y = horizontal ? o : i;
                // Byte 3 of a 32-bit ARGB pixel is its alpha on a little-endian machine.
                return image.scanLine(y)[x * 4 + 3];
            };
            // The line is copied first because the results are written over the pixels that later
            // sums still need.
            for (int i = 0; i < inner; ++i)
                line[i] = at(i);
            int sum = 0;
            const int window = 2 * radius + 1;
            // Positions beyond the ends repeat the edge pixel, so each sum has the full window of
            // terms; radius 5 gives 11.
            for (int i = -radius; i <= radius; ++i)
                sum += line[std::clamp(i, 0, inner - 1)];
            for (int i = 0; i < inner; ++i) {
                at(i) = uchar(sum / window);
                // Slides the window by one pixel: one value enters and one leaves, so the cost
                // does not grow with the radius.
                sum += line[std::clamp(i + radius + 1, 0, inner - 1)];
                sum -= line[std::clamp(i - radius, 0, inner - 1)];
            }
        }
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
}

// Draws the shadow's picture one rectangle of the painted region at a time
// when that region is made of many (what is left around opaque children, as
// an animation behind a card repaints it): under such a clip the raster
// engine blends a picture on its thread pool, waking it for every frame,
// where under one rectangle it blends it at once.
void drawPicture(QPainter& painter, const QPointF& at, const QPixmap& picture)
{
    QPaintEngine* engine = painter.paintEngine();
    const QRegion region = engine ? engine->systemClip() : QRegion();
    const QTransform toDevice = painter.deviceTransform();
    // Draws in one go if the region is simple, if the painter has a clip of its own, which
    // setClipRect() below would replace, or if the transform does more than shift.
    if (region.rectCount() <= 1 || painter.hasClipping() ||
        toDevice.type() > QTransform::TxTranslate) {
        painter.drawPixmap(at, picture);
        return;
    }
    const QTransform toLogical = toDevice.inverted();
    const QRectF target(at, picture.deviceIndependentSize());
    // A region's rectangles do not overlap, so no pixel of the translucent picture is blended
    // twice.
    for (const QRect& part : region) {
        const QRect logical = toLogical.mapRect(part);
        if (!target.intersects(QRectF(logical)))
            continue;
        painter.save();
        painter.setClipRect(logical);
        painter.drawPixmap(at, picture);
        painter.restore();
    }
}

} // namespace

// One margin serves all four sides, so it takes the larger offset; a negative spread counts as 0.
// Blur 10, spread 2 and offset (0, 4) give 16.
int ShadowPainter::margin(const Shadow& shadow)
{
    return int(std::ceil(shadow.blur + std::max<qreal>(0, shadow.spread) +
                         std::max(std::abs(shadow.offset.x()), std::abs(shadow.offset.y()))));
}

void ShadowPainter::paint(QPainter& painter, const QRectF& card, qreal radius, const Shadow& shadow)
{
    if (shadow.color.alpha() == 0)
        return;
    const QRectF shape =
        card.adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread);
    // A negative spread can shrink a small card to nothing.
    if (shape.width() <= 0 || shape.height() <= 0)
        return;
    // Room for the blur to fade out: a 100 x 60 shape with blur 10 gets a pad of 12 and a picture
    // of 124 x 84.
    const int pad = int(std::ceil(shadow.blur)) + 2;
    const QSize size(int(std::ceil(shape.width())) + 2 * pad,
                     int(std::ceil(shape.height())) + 2 * pad);
    const QString key = QStringLiteral("%1x%2/%3/%4/%5")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(radius)
                            .arg(shadow.blur)
                            .arg(shadow.color.rgba());
    static QCache<QString, QPixmap> cache(64);
    QPixmap* pixmap = cache.object(key);
    if (!pixmap) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            // Black leaves the colour bytes at 0, so the pixels stay valid premultiplied ones
            // whatever alpha the blur writes.
            p.setBrush(QColor(0, 0, 0, 255));
            const qreal r = std::max<qreal>(0, radius + shadow.spread);
            p.drawRoundedRect(QRectF(pad, pad, shape.width(), shape.height()), r, r);
        }
        boxBlurAlpha(image, int(std::lround(shadow.blur / 2)));
        // Tint: keep the blurred alpha, take the colour.
        QImage tinted(size, QImage::Format_ARGB32_Premultiplied);
        tinted.fill(shadow.color);
        {
            QPainter p(&tinted);
            // Multiplies the tint by the blurred alpha: a colour of alpha 128 under a blurred 128
            // ends near 64.
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(0, 0, image);
        }
        pixmap = new QPixmap(QPixmap::fromImage(tinted));
        // The cache now owns the pixmap. Each entry costs 1 of 64, so the new one is not dropped
        // at once and the pointer holds for the drawing below.
        cache.insert(key, pixmap);
    }
    drawPicture(painter, shape.topLeft() + shadow.offset - QPointF(pad, pad), *pixmap);
}
