/*
 * Puts up the loading card when a timer started at construction runs out, or earlier on request,
 * and takes it down on destruction if it was shown.
 */
#include "app/widgets/dialog/delayed_loading.h"

#include "app/core/timing/delays.h"
#include "app/widgets/dialog/styled_loading.h"

DelayedLoading::DelayedLoading(QString message) : _message(std::move(message))
{
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &DelayedLoading::_show);
    _timer.start(Delays::scaled(Delays::longWorkMs));
}

DelayedLoading::~DelayedLoading()
{
    if (_shown)
        StyledLoading::dismiss();
}

void DelayedLoading::setMessage(const QString& message)
{
    _message = message;
    // Before the card shows, the new text is only kept for later.
    if (_shown)
        StyledLoading::show(_message);
}

void DelayedLoading::showNow()
{
    _timer.stop();
    _shown = true;
    StyledLoading::showNow(_message);
}

void DelayedLoading::_show()
{
    _shown = true;
    StyledLoading::show(_message);
}
