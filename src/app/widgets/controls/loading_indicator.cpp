#include "app/widgets/controls/loading_indicator.h"

#include "app/core/timing/motion.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/controls/circular_spinner.h"
#include "app/widgets/theme/current_theme.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {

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
        painter.setBrush(CurrentTheme::tokens().accent);
        painter.drawEllipse(rect());
    }
};

QPixmap emptyPicture(int width, qreal dpr)
{
    QSvgRenderer renderer(QStringLiteral(":/imgs/ginger-cat-search.svg"));
    const QSize size = renderer.defaultSize().scaled(width, 10000, Qt::KeepAspectRatio);
    QPixmap pixmap(size * dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

} // namespace

LoadingIndicator::LoadingIndicator(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loadingIndicator"));
    setAccessibleName(UxLocalizations().loadingText());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new Disc(this), 0, Qt::AlignCenter);
}

EmptyDataPlaceHolder::EmptyDataPlaceHolder(QWidget* parent)
    : QWidget(parent), _text(new QLabel(this))
{
    setObjectName(QStringLiteral("emptyDataPlaceHolder"));
    auto* picture = new QLabel(this);
    picture->setPixmap(emptyPicture(250, devicePixelRatioF()));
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
        setAccessibleName(_text->text());
    }
    QWidget::changeEvent(event);
}

void EmptyDataPlaceHolder::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    const int duration = Motion::placeholderFade.scaled();
    if (_faded || duration <= 0)
        return;
    _faded = true;
    auto* effect = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setDuration(duration);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    connect(fade, &QPropertyAnimation::finished, this, [this] { setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}
