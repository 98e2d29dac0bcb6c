/*
 * Shows the picture behind a link in a view that zooms and drags, with a status label and a close
 * button below it. The dialog's constructor starts the download itself; a coroutine waits for the
 * image, passes it to the view, leaves an error text in the label if there is none, and emits
 * loaded(). The view keeps the pixmap unscaled and works out its place on each paint from the
 * widget's size, the zoom and the drag offset.
 */
#include "app/features/editor/image_preview_dialog.h"

#include "app/core/images/image_check.h"
#include "app/core/timing/motion.h"
#include "app/features/editor/image_preview_loader.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "core/utils/fire_and_forget.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

ZoomableImageView::ZoomableImageView(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"imagePreviewPicture"_qs);
    setMinimumSize(64, 64);
}

void ZoomableImageView::setPixmap(const QPixmap& pixmap)
{
    _pixmap = pixmap;
    update();
}

void ZoomableImageView::zoomBy(double factor)
{
    // Steps multiply and then stop at the limits: from 1.0, two wheel steps down give 0.909 and
    // then 0.9, not 0.826.
    _scale = std::clamp(_scale * factor, minScale, maxScale);
    update();
}

void ZoomableImageView::paintEvent(QPaintEvent*)
{
    if (_pixmap.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fitted into the box at scale 1, centred, then zoomed and moved.
    QSizeF size = _pixmap.size();
    // A 400x200 picture in a 200x200 view is fitted to 200x100; at scale 2 it is 400x200 and
    // starts at x = (200 - 400) / 2 = -100, y = 0. The offset is added after the zoom, so it
    // counts in widget pixels.
    size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    size *= _scale;
    const QRectF target(
        QPointF((width() - size.width()) / 2, (height() - size.height()) / 2) + _offset, size);
    QPainterPath rounded;
    rounded.addRoundedRect(target, 6, 6);
    painter.setClipPath(rounded);
    painter.drawPixmap(target, _pixmap, _pixmap.rect());
}

void ZoomableImageView::wheelEvent(QWheelEvent* event)
{
    zoomBy(event->angleDelta().y() > 0 ? 1.1 : 1 / 1.1);
    event->accept();
}

void ZoomableImageView::mousePressEvent(QMouseEvent* event)
{
    _dragFrom = event->position();
}

void ZoomableImageView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Adds only the step since the last event, which is why the start point moves along: a press
    // at 10 with moves to 15 and 18 adds 5 and 3.
    _offset += event->position() - _dragFrom;
    _dragFrom = event->position();
    update();
}

ImagePreviewDialog::ImagePreviewDialog(const QString& url, QNetworkAccessManager* network,
                                       std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), _url(url), _view(new ZoomableImageView(this)), _status(new QLabel(this)),
      _close(new QToolButton(this))
{
    setObjectName(u"imagePreviewDialog"_qs);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    _status->setObjectName(u"imagePreviewProgress"_qs);
    _status->setAlignment(Qt::AlignCenter);
    column->addWidget(_view, 1);
    column->addWidget(_status);
    _close->setObjectName(u"imagePreviewClose"_qs);
    _close->setFixedSize(48, 48);
    _close->setText(u"✕"_qs);
    _close->setStyleSheet(u"QToolButton { background: #f1f9f7; color: #2e6b60; border: none;"
                          " border-radius: 24px; font-size: 18px; }"_qs);
    column->addWidget(_close, 0, Qt::AlignHCenter);
    connect(_close, &QToolButton::clicked, this, [onClose] {
        if (onClose)
            onClose();
    });
    _retranslate();

    auto* loader = new ImagePreviewLoader(network, this);
    connect(loader, &ImagePreviewLoader::progress, this, [this](qint64 received, qint64 total) {
        // Whole percent, so 512 of 2048 bytes shows 25%; an unknown or zero total clears the text
        // and avoids a division by zero.
        _status->setText(total > 0 ? u"%1%"_qs.arg(received * 100 / total) : QString());
    });
    QPointer<ImagePreviewDialog> self(this);
    // The values are parameters, not captures: a coroutine copies its parameters into its frame,
    // while the lambda object is gone before the download ends. A refused link needs no waiting,
    // so the whole body can run within the constructor; isLoaded() then tells what a later
    // connection to loaded() would miss.
    fireAndForget(
        [](QPointer<ImagePreviewDialog> self, ImagePreviewLoader* loader,
           QUrl url) -> QCoro::Task<void> {
            // As large as the box can be: the largest screen.
            QCoro::Task<QImage> loading = loader->load(url, ImageCheck::screenBound());
            const QImage image = co_await std::move(loading);
            // The dialog may have been closed and deleted during the wait, and the loader, its
            // child, with it.
            if (!self)
                co_return;
            // Set before the signal, so that slots of loaded() already see isLoaded() as true.
            self->_loaded = true;
            self->_view->setPixmap(QPixmap::fromImage(image));
            self->_status->setText(image.isNull() ? UxLocalizations().commonErrorMessage()
                                                  : QString());
            // A hidden label takes no room in the layout, which leaves the space to the picture.
            self->_status->setVisible(image.isNull());
            emit self->loaded(!image.isNull());
        }(self, loader, QUrl(url)),
        u"image preview"_qs);
}

void ImagePreviewDialog::open(const QString& url, QNetworkAccessManager* network)
{
    // The host fades the layer in; the picture sits on the shade itself.
    StyledDialog::show(new ImagePreviewDialog(url, network, [] { StyledDialog::dismiss(); }),
                       {.animationMs = Motion::imagePreviewFade.milliseconds});
}

QSize ImagePreviewDialog::sizeHint() const
{
    // As wide as the window, at most its height less 16.
    const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    if (!window)
        return {800, 600};
    // The floor keeps the size valid in a tiny window: a height of 10 gives 0, not -6.
    return {window->width(), std::max(0, window->height() - 16)};
}

void ImagePreviewDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _retranslate();
    QWidget::changeEvent(event);
}

void ImagePreviewDialog::_retranslate()
{
    const UxLocalizations l10n;
    _close->setToolTip(l10n.close());
    _close->setAccessibleName(l10n.close());
}
