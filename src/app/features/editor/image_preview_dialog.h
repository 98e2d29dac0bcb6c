#pragma once

#include <QPixmap>
#include <QPointF>
#include <QWidget>

#include <functional>

class QLabel;
class QNetworkAccessManager;
class QToolButton;

// The picture of a preview, zoomed with the wheel (0.9 to 3.0, from 1.0,
// centred) and moved by dragging.
class ZoomableImageView : public QWidget {
    Q_OBJECT

  public:
    static constexpr double minScale = 0.9;
    static constexpr double maxScale = 3.0;

    explicit ZoomableImageView(QWidget* parent = nullptr);

    void setPixmap(const QPixmap& pixmap);
    double scale() const { return _scale; }
    QPointF offset() const { return _offset; }
    void zoomBy(double factor);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    QPixmap _pixmap;
    double _scale = 1.0;
    QPointF _offset;
    QPointF _dragFrom;
};

// The content of the image preview of a page's image link: the picture with
// its loading progress, and a round close button below. The dialog host
// shows it; `onClose` closes the topmost dialog.
class ImagePreviewDialog : public QWidget {
    Q_OBJECT

  public:
    ImagePreviewDialog(const QString& url, QNetworkAccessManager* network,
                       std::function<void()> onClose, QWidget* parent = nullptr);

    // Opens the preview as a dialog of the host; its button closes the
    // topmost dialog.
    static void open(const QString& url, QNetworkAccessManager* network);

    const QString& url() const { return _url; }
    QSize sizeHint() const override;
    ZoomableImageView* imageView() const { return _view; }
    // Settles when the picture has loaded or failed.
    bool isLoaded() const { return _loaded; }

  signals:
    void loaded(bool ok);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void _retranslate();

    QString _url;
    ZoomableImageView* _view;
    QLabel* _status;
    QToolButton* _close;
    bool _loaded = false;
};
