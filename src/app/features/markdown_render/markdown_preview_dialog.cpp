#include "app/features/markdown_render/markdown_preview_dialog.h"

#include "app/l10n/ux_localizations.h"
#include "app/widgets/controls/adjustable_scroll.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/theme/current_theme.h"

#include <QApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

MarkdownPreviewDialog::MarkdownPreviewDialog(const QString& title, const QString& content,
                                             const MarkdownStyleSheet& style,
                                             const QString& fontFamily,
                                             MarkdownRender::Services services, QWidget* parent)
    : QWidget(parent), _title(new QLabel(title)),
      _render(new MarkdownRender(content, style, std::move(services))),
      _scroll(new QScrollArea(this))
{
    setObjectName(u"markdownPreviewDialog"_qs);
    setAccessibleName(title);
    setFixedWidth(boxWidth);
    // The margins lie outside the painted box.
    setContentsMargins(0, outerMargin, 0, outerMargin);

    _render->setAccessibleName(UxLocalizations().preview());
    _title->setObjectName(u"markdownPreviewTitle"_qs);
    _title->setWordWrap(true);
    _title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = _title->font();
    if (!fontFamily.isEmpty() && fontFamily != u"system")
        font.setFamily(fontFamily);
    font.setPixelSize(14);
    font.setWeight(QFont::Bold);
    _title->setFont(font);

    auto* body = new QWidget;
    body->setObjectName(u"markdownPreviewBody"_qs);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(_title);
    column->addWidget(_render);
    column->addStretch(1);

    _scroll->setObjectName(u"markdownPreviewScroll"_qs);
    // The text is the one stop of the keyboard here, and it scrolls the view
    // with every key of a read-only text; the view itself knows only some.
    _scroll->setFocusPolicy(Qt::NoFocus);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidget(body);
    _fillBody();
    new AdjustableScrollController(_scroll);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, outerMargin + 16, 16, outerMargin + 16);
    layout->addWidget(_scroll);
    // The title and text take the theme's colours; the style sheet of the
    // text itself was fixed when the render was made.
    connect(CurrentTheme::instance(), &CurrentTheme::changed, this, [this] {
        _fillBody();
        update();
    });
}

void MarkdownPreviewDialog::_fillBody()
{
    // The scrolled part paints its own ground: a see-through viewport would
    // keep what was drawn before it on every scroll.
    for (QWidget* ground : {_scroll->viewport(), _scroll->widget()}) {
        QPalette palette = ground->palette();
        palette.setColor(QPalette::Window, CurrentTheme::tokens().primary);
        palette.setColor(QPalette::Base, CurrentTheme::tokens().primary);
        ground->setPalette(palette);
        ground->setAutoFillBackground(true);
    }
    QPalette text = _title->palette();
    text.setColor(QPalette::WindowText, CurrentTheme::tokens().text);
    _title->setPalette(text);
}

void MarkdownPreviewDialog::open(const QString& title, const QString& content,
                                 const MarkdownStyleSheet& style, const QString& fontFamily,
                                 std::function<bool(const QUrl&)> openLink)
{
    static QNetworkAccessManager* network = new QNetworkAccessManager(qApp);
    auto* dialog = new MarkdownPreviewDialog(
        title, content, style, fontFamily,
        MarkdownRender::Services{.network = network, .openLink = std::move(openLink)});
    // The keys read on at once: Page Down, End and the others need no Tab first.
    if (StyledDialog::show(dialog))
        dialog->_render->setFocus(Qt::OtherFocusReason);
}

QSize MarkdownPreviewDialog::sizeHint() const
{
    // As tall as the window lets it be; the dialog layer bounds it.
    return {boxWidth, QWIDGETSIZE_MAX / 2};
}

void MarkdownPreviewDialog::showEvent(QShowEvent* event)
{
    // Put into its layer the dialog is polished again under the layer's
    // style, which hands back the palettes its grounds had before they were
    // filled: fill them again once shown.
    _fillBody();
    QWidget::showEvent(event);
}

void MarkdownPreviewDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(contentsRect()), 6, 6);
    painter.fillPath(box, CurrentTheme::tokens().primary);
}
