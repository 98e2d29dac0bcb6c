#include "app/features/markdown_render/markdown_render.h"

#include "app/features/editor/image_preview_loader.h"
#include "app/features/markdown_render/markdown_html.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/dialog/styled_toast.h"
#include "app/widgets/painting/paint_util.h"
#include "core/utils/fire_and_forget.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <cmath>
#include <optional>

namespace {

constexpr int kImageRadius = 5;
constexpr int kPlaceholderHeight = 100;
constexpr int kMaxImageWidth = 560;

QImage placeholderPicture()
{
    const QPixmap picture = PaintUtil::svgPicture(u":/imgs/ginger-cat-sleep.svg"_qs, 200, 1.0);
    return picture.toImage().scaledToHeight(kPlaceholderHeight, Qt::SmoothTransformation);
}

// Only shrinks, never enlarges: 1120 by 800 becomes 560 by 400, while a picture 300 wide keeps its
// size.
QImage rounded(const QImage& image)
{
    const QImage scaled = image.width() > kMaxImageWidth
                              ? image.scaledToWidth(kMaxImageWidth, Qt::SmoothTransformation)
                              : image;
    QImage out(scaled.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the corners outside the clip are never painted, so
    // they must be cleared first.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(out.rect()), kImageRadius, kImageRadius);
    painter.setClipPath(clip);
    painter.drawImage(0, 0, scaled);
    return out;
}

// The keys with which a read-only text scrolls, as Qt's text views take them.
std::optional<QAbstractSlider::SliderAction> scrollActionOf(QKeyEvent* event)
{
    if (event == QKeySequence::MoveToNextPage)
        return QAbstractSlider::SliderPageStepAdd;
    if (event == QKeySequence::MoveToPreviousPage)
        return QAbstractSlider::SliderPageStepSub;
    if (event == QKeySequence::MoveToStartOfDocument)
        return QAbstractSlider::SliderToMinimum;
    if (event == QKeySequence::MoveToEndOfDocument)
        return QAbstractSlider::SliderToMaximum;
    // Arrow and paging keys can carry the keypad flag, which must not make them count as modified.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Home:
            return QAbstractSlider::SliderToMinimum;
        case Qt::Key_End:
            return QAbstractSlider::SliderToMaximum;
        case Qt::Key_Up:
            return QAbstractSlider::SliderSingleStepSub;
        case Qt::Key_Down:
            return QAbstractSlider::SliderSingleStepAdd;
        case Qt::Key_Space:
            return QAbstractSlider::SliderPageStepAdd;
        default:
            break;
        }
    }
    if (mods == Qt::ShiftModifier && event->key() == Qt::Key_Space)
        return QAbstractSlider::SliderPageStepSub;
    return std::nullopt;
}

} // namespace

// A web address needs a host and a mail address a path, so a bare "mailto:" is refused. A
// hashtag's address such as "$$word" has no scheme and reaches the last return.
bool MarkdownLinks::isOpenable(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https")
        return !url.host().isEmpty();
    if (scheme == u"mailto")
        return !url.path().isEmpty();
    return false;
}

MarkdownRender::MarkdownRender(const QString& data, const MarkdownStyleSheet& style,
                               Services services, QWidget* parent)
    : QTextBrowser(parent), _data(data), _services(std::move(services)),
      _placeholder(placeholderPicture()), _quoteBarColour(style.blockquoteBarColor),
      _quoteBarWidth(style.blockquoteBarWidth),
      _quoteIndent(style.blockquoteBarWidth + style.blockquotePadding.left),
      _listIndent(style.listIndent)
{
    setObjectName(u"markdownRender"_qs);
    // The browser would otherwise navigate to the link itself; it still emits anchorClicked, which
    // leads to activateLink.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextInteractionFlags(Qt::TextBrowserInteraction);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    document()->setDocumentMargin(0);
    if (_services.network)
        _loader = new ImagePreviewLoader(_services.network, this);
    connect(this, &QTextBrowser::anchorClicked, this, &MarkdownRender::activateLink);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &MarkdownRender::_fitHeight);
    // The default style sheet affects only HTML set after it. The loader and placeholder must also
    // exist by now, since setting the HTML can already call loadResource.
    document()->setDefaultStyleSheet(MarkdownHtml::css(style));
    setHtml(MarkdownHtml::toHtml(data));
    _fitHeight();
}

void MarkdownRender::activateLink(const QUrl& url)
{
    if (!MarkdownLinks::isOpenable(url) || !_services.openLink)
        return;
    // A click that opens nothing would look like a dead link.
    if (!_services.openLink(url))
        StyledToast::fail(UxLocalizations().linkNotOpened());
}

QVariant MarkdownRender::loadResource(int type, const QUrl& name)
{
    // Never the base class: it would read files and resources named by the page.
    if (type != QTextDocument::ImageResource)
        return {};
    if (!ImagePreviewLoader::isAllowedUrl(name))
        return _placeholder;
    // Failed pictures are found here too, as the placeholder, so a failure is not fetched again.
    if (const auto found = _images.constFind(name); found != _images.constEnd())
        return *found;
    _fetch(name);
    QImage pending(1, 1, QImage::Format_ARGB32_Premultiplied);
    pending.fill(Qt::transparent);
    return pending;
}

void MarkdownRender::_fetch(const QUrl& url)
{
    if (!_loader || _requested.contains(url))
        return;
    // Marked before the load starts, so that layouts running meanwhile do not ask for the same
    // address twice.
    _requested.insert(url);
    QPointer<MarkdownRender> self(this);
    // The lambda takes parameters instead of captures: a coroutine keeps its parameters in its own
    // frame, while captures would die with the temporary lambda at the first wait.
    fireAndForget(
        [](QPointer<MarkdownRender> self, ImagePreviewLoader* loader,
           QUrl url) -> QCoro::Task<void> {
            // Shown at most kMaxImageWidth wide, however tall.
            QCoro::Task<QImage> loading = loader->load(url, QSize(kMaxImageWidth, 1 << 20));
            const QImage image = co_await std::move(loading);
            if (!self)
                co_return;
            const QImage shown = image.isNull() ? self->_placeholder : rounded(image);
            self->_images.insert(url, shown);
            // The document looks among its own resources before asking loadResource, so this
            // replaces the transparent pixel. Marking everything dirty then lays the text out
            // around the real size.
            self->document()->addResource(QTextDocument::ImageResource, url, shown);
            self->document()->markContentsDirty(0, self->document()->characterCount());
            emit self->imageSettled(url, !image.isNull());
        }(self, _loader, url),
        u"MarkdownRender.image"_qs);
}

// Walks the blocks in order and keeps the bars that the previous block stood in, lengthening those
// the next block shares. With a quote indent of 16 and a list step of 24, a quote in a list in a
// quote gets bars at x 0 and 40.
QList<QRectF> MarkdownRender::quoteBars() const
{
    QList<QRectF> bars;
    if (!_quoteBarColour.isValid() || _quoteBarWidth <= 0)
        return bars;
    const QAbstractTextDocumentLayout* layout = document()->documentLayout();
    // A list moves what it holds by its margin and the document's indent
    // (where its bullets stand).
    const qreal listStep = _listIndent + document()->indentWidth();
    // The bars still open, by depth, with the chain that leads to each.
    struct Open {
        std::vector<bool> chain;
        // An index into `bars`, since appending may move the rectangles.
        qsizetype bar;
    };
    std::vector<Open> open;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const std::vector<bool> chain = MarkdownHtml::quoteChain(block.userState());
        if (chain.empty()) {
            open.clear();
            continue;
        }
        const QRectF box = layout->blockBoundingRect(block);
        qreal x = 0;
        // Counts quotes only, while `depth` counts lists as well.
        std::size_t level = 0;
        for (std::size_t depth = 0; depth < chain.size(); ++depth) {
            if (chain[depth]) {
                const std::vector<bool> lead(chain.begin(), chain.begin() + qsizetype(depth) + 1);
                // The whole chain must match: a quote directly inside another and one inside a
                // list there share a level but not a bar.
                if (level < open.size() && open[level].chain == lead) {
                    QRectF& bar = bars[open[level].bar];
                    // Stretching to this block's bottom also covers the gap between the two
                    // blocks.
                    bar.setBottom(std::max(bar.bottom(), box.bottom()));
                } else {
                    open.resize(level);
                    bars.append(QRectF(x, box.top(), _quoteBarWidth, box.height()));
                    open.push_back(Open{lead, bars.size() - 1});
                }
                ++level;
            }
            x += chain[depth] ? _quoteIndent : listStep;
        }
        // Closes quotes deeper than this block, so a later inner quote starts a new bar while the
        // outer one runs on.
        open.resize(level);
    }
    return bars;
}

void MarkdownRender::paintEvent(QPaintEvent* event)
{
    QTextBrowser::paintEvent(event);
    const QList<QRectF> bars = quoteBars();
    if (bars.isEmpty())
        return;
    QPainter painter(viewport());
    // The bars are in document coordinates, the painter in those of the viewport.
    painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    for (const QRectF& bar : bars)
        painter.fillRect(bar, _quoteBarColour);
}

void MarkdownRender::_fitHeight()
{
    // Rounded up, so a document 120.3 high gets 121 and its last line is not cut.
    const int height = int(std::ceil(document()->size().height())) + 2 * frameWidth();
    // Skipping an unchanged height matters because setting one can lead back here through
    // resizeEvent.
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(std::max(height, 1));
}

QSize MarkdownRender::sizeHint() const
{
    return {QTextBrowser::sizeHint().width(),
            int(std::ceil(document()->size().height())) + 2 * frameWidth()};
}

QSize MarkdownRender::minimumSizeHint() const
{
    // Width 0 lets the surrounding view make the text as narrow as it needs.
    return {0, sizeHint().height()};
}

void MarkdownRender::keyPressEvent(QKeyEvent* event)
{
    // As tall as its text, the view has nothing of its own to scroll: the keys
    // that scroll a read-only text move the scroll view that holds it.
    QScrollBar* bar = nullptr;
    // Starts at the parent, as this widget is a scroll area itself, and stops at the nearest one.
    for (QWidget* up = parentWidget(); up && !bar; up = up->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up))
            bar = area->verticalScrollBar();
    const std::optional<QAbstractSlider::SliderAction> action = scrollActionOf(event);
    if (!bar || !action) {
        QTextBrowser::keyPressEvent(event);
        return;
    }
    bar->triggerAction(*action);
    event->accept();
}

void MarkdownRender::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    // A new width wraps the lines differently, so the height has to be taken again.
    _fitHeight();
}
