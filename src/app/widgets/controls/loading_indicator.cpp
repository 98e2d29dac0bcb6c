/*
 * Provides the views for a list that is loading and for one that is empty. The first is a spinner
 * on an accent disc; the second is a picture with a translated note, which follows language
 * changes and fades in the first time it is shown.
 */
#include "app/widgets/controls/loading_indicator.h"

#include "app/widgets/painting/paint_util.h"

#include "app/core/timing/motion.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/controls/circular_spinner.h"
#include "app/widgets/theme/current_theme.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The round backing of the spinner: 28 pixels less a margin of 6 on both sides leaves exactly the
// spinner's 16.
class Disc : public QWidget {
  public:
    explicit Disc(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(28, 28);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(6, 6, 6, 6);
        layout->addWidget(new CircularSpinner(16, 2, Qt::white, this));
    }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The accent is read at each paint, so a repaint after a theme change uses the new colour.
        painter.setBrush(CurrentTheme::tokens().accent);
        painter.drawEllipse(rect());
    }
};

} // namespace

LoadingIndicator::LoadingIndicator(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loadingIndicator"));
    // The indicator shows no words, so this name is what a screen reader has to go by.
    setAccessibleName(UxLocalizations().loadingText());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new Disc(this), 0, Qt::AlignCenter);
}

EmptyDataPlaceHolder::EmptyDataPlaceHolder(QWidget* parent)
    : QWidget(parent), _text(new QLabel(this))
{
    setObjectName(QStringLiteral("emptyDataPlaceHolder"));
    auto* picture = new QLabel(this);
    // The device pixel ratio is passed so that the picture is rendered for the screen's real
    // resolution.
    picture->setPixmap(PaintUtil::svgPicture(QStringLiteral(":/imgs/ginger-cat-search.svg"), 250,
                                             devicePixelRatioF()));
    _text->setObjectName(QStringLiteral("emptyData"));
    _text->setAlignment(Qt::AlignCenter);
    QFont f = _text->font();
    f.setPixelSize(16);
    _text->setFont(f);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    layout->addWidget(_text, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    _text->setText(UxLocalizations().emptyData());
    setAccessibleName(_text->text());
}

void EmptyDataPlaceHolder::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        _text->setText(UxLocalizations().emptyData());
        // The accessible name is a copy of the text and has to be renewed with it.
        setAccessibleName(_text->text());
    }
    QWidget::changeEvent(event);
}

void EmptyDataPlaceHolder::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show fades. The flag stays set, so hiding and showing the note again, as a
    // stacked layout does, brings it back at once.
    if (_faded)
        return;
    _faded = true;
    PaintUtil::fadeIn(this, Motion::placeholderFade);
}
