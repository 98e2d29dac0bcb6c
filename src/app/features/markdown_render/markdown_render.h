#pragma once

#include "app/core/theme/markdown_style_sheet.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QTextBrowser>
#include <QUrl>

#include <functional>

class ImagePreviewLoader;
class QNetworkAccessManager;

// Which link addresses of a page may leave the application: web pages and
// mail only. Hashtags, files and every other scheme open nothing.
namespace MarkdownLinks {
bool isOpenable(const QUrl& url);
} // namespace MarkdownLinks

// A page's Markdown shown rendered, selectable, as tall as its content so
// that it can stand inside a scroll view. Its style is taken once, when it
// is made. Images from http and https are fetched once each through the
// image loader's rules; any other image shows the placeholder picture and
// nothing is read from disk. A click on a link hands it to `openLink` only
// when MarkdownLinks::isOpenable allows it; when `openLink` could not open
// it, a toast says so.
class MarkdownRender : public QTextBrowser {
    Q_OBJECT

  public:
    struct Services {
        QNetworkAccessManager* network = nullptr; // null: web images stay empty
        std::function<bool(const QUrl&)> openLink;
    };

    MarkdownRender(const QString& data, const MarkdownStyleSheet& style, Services services,
                   QWidget* parent = nullptr);

    const QString& data() const { return _data; }
    // The web images asked for so far (one request each).
    QList<QUrl> requestedImages() const { return _requested.values(); }
    // The link click as the user makes it.
    void activateLink(const QUrl& url);
    // The bars beside the quotes, in the document's coordinates: one a quote
    // level of each block, joined over the blocks of the same quote.
    QList<QRectF> quoteBars() const;

    QVariant loadResource(int type, const QUrl& name) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    // A web image has loaded or failed.
    void imageSettled(const QUrl& url, bool loaded);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void _fitHeight();
    void _fetch(const QUrl& url);

    QString _data;
    Services _services;
    ImagePreviewLoader* _loader = nullptr;
    QSet<QUrl> _requested;
    QHash<QUrl, QImage> _images;
    QImage _placeholder;
    QColor _quoteBarColour;
    int _quoteBarWidth = 0;
    int _quoteIndent = 0; // a quote's bar and padding
    int _listIndent = 0;
};
