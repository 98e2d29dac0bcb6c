/*
 * Types a label's text one letter per timer shot and starts over until the rounds are done. The
 * single-shot timer is started again by each step that has more to do, so typing ends when a step
 * does not restart it.
 */
#include "app/widgets/controls/typewriter_text.h"

#include "app/core/timing/motion.h"

#include <QPainter>

TypewriterText::TypewriterText(const QString& text, int rounds, QWidget* parent)
    : QLabel(parent), _full(text), _rounds(rounds)
{
    // Screen readers get the whole text, however much of it is typed.
    setAccessibleName(text);
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &TypewriterText::step);
    if (Motion::typewriterLetter.scaled() <= 0 || rounds <= 0) {
        setText(_full);
        // Counts the rounds as done, so showEvent never starts the timer.
        _round = rounds;
    }
}

void TypewriterText::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    if (_round < _rounds && !_timer.isActive())
        _timer.start(Motion::typewriterLetter.scaled());
}

void TypewriterText::hideEvent(QHideEvent* event)
{
    // Nobody sees it type; it goes on where it stopped when shown again.
    _timer.stop();
    QLabel::hideEvent(event);
}

void TypewriterText::step()
{
    if (_shown < _full.size()) {
        // A surrogate pair is one letter.
        _shown += _full.at(_shown).isHighSurrogate() && _shown + 1 < _full.size() ? 2 : 1;
        setText(_full.left(_shown));
        _timer.start(_shown < _full.size() ? Motion::typewriterLetter.scaled()
                                           : Motion::typewriterPause.scaled());
        return;
    }
    // Reached after the pause that follows the full text. After the last round the text is left
    // standing; otherwise it is cleared and typed again.
    ++_round;
    if (_round >= _rounds)
        return;
    _shown = 0;
    setText({});
    _timer.start(Motion::typewriterLetter.scaled());
}

void TypewriterText::setShadowColor(const QColor& color)
{
    _shadow = color;
    update();
}

void TypewriterText::paintEvent(QPaintEvent* event)
{
    if (!_shadow.isValid())
        return QLabel::paintEvent(event);
    QPainter painter(this);
    const QRect box = contentsRect();
    painter.setPen(_shadow);
    painter.drawText(box.translated(1, 1), int(alignment()), text());
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(box, int(alignment()), text());
}
