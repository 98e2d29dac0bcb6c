/*
 * Shows the sync status as one icon button, swaps in an offline button without a connection, and
 * turns network changes and clicks into starts of the schedule. A change of connection leads to
 * build(), which starts the schedule when online and picks the button on top of the stack. A
 * change of sync state leads to render(), which takes glyph and tooltip from lookOf(); a click
 * asks the same lookOf() whether to sync or to show the last sync time. The status is read from
 * the cubit each time, and only the build time is kept here.
 */
#include "app/features/sync/widgets/sync_button.h"

#include "app/core/network/network_cubit.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/hover_icon_button.h"
#include "app/widgets/dialog/styled_loading.h"
#include "app/widgets/dialog/styled_toast.h"
#include "app/widgets/dialog/styled_tooltip.h"
#include "core/clock.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/helper.h"

#include <QEvent>
#include <QStackedLayout>

namespace {

constexpr qint64 kMinuteMicros = 60LL * 1000 * 1000;

} // namespace

SyncButton::Look SyncButton::lookOf(SyncStatus status)
{
    const UxLocalizations l10n;
    // There is no default case, so a compiler that warns about enums can point out a status added
    // later. The statuses that break out share the idle look below, whose clickSyncs stays false.
    switch (status) {
    case SyncStatus::readyToPull:
    case SyncStatus::pulling:
    case SyncStatus::readyToPush:
    case SyncStatus::pushing:
        return {Icons::Glyph::sync, l10n.syncing()};
    case SyncStatus::error:
        return {Icons::Glyph::alert, l10n.syncError() + u' ' + l10n.clickToSync(), true};
    case SyncStatus::stopped:
        return {Icons::Glyph::alert, l10n.syncStopped() + u' ' + l10n.clickToSync(), true};
    case SyncStatus::disconnected:
    case SyncStatus::connected:
    case SyncStatus::finished:
    case SyncStatus::firstSyncFinished:
    case SyncStatus::firstSyncRequired:
        break;
    }
    return {Icons::Glyph::cloudDone, l10n.sync()};
}

QString SyncButton::lastSyncText(const DateTime& reference, const DateTime& now)
{
    const UxLocalizations l10n;
    // For example, 119 seconds give 1 whole minute and the "just now" text, while 120 seconds give
    // 2 and the formatted date. A reference one microsecond ahead gives -1, where plain division
    // would give 0; both count as just now.
    const qint64 elapsed = now.microsecondsSinceEpoch() - reference.microsecondsSinceEpoch();
    // Whole minutes, rounded down, also for a reference "in the future".
    const qint64 minutes =
        elapsed >= 0 ? elapsed / kMinuteMicros : -((-elapsed + kMinuteMicros - 1) / kMinuteMicros);
    return l10n.lastSyncTime() + (minutes > 1 ? Helper::formatDate(reference) : l10n.justNow());
}

SyncButton::SyncButton(SyncCubit& sync, NetworkCubit& network, std::function<QString()> userId,
                       const Clock& clock, QWidget* parent)
    : QWidget(parent), _sync(sync), _network(network), _userId(std::move(userId)), _clock(clock),
      _stack(new QStackedLayout(this)), _control(new HoverIconButton(Icons::Glyph::sync, this)),
      _offline(new HoverIconButton(Icons::Glyph::alert, this))
{
    setObjectName(QStringLiteral("syncButton"));
    _control->setObjectName(QStringLiteral("syncControl"));
    _offline->setObjectName(QStringLiteral("syncOfflineButton"));
    _stack->setContentsMargins(0, 0, 0, 0);
    _stack->addWidget(_control);
    _stack->addWidget(_offline);
    setFixedSize(_control->sizeHint());

    _control->setOnTap([this] { onControlClicked(); });
    _offline->setOnTap([] { StyledToast::info(UxLocalizations().syncStoppedForOffline()); });

    // Only a flip of isConnected rebuilds, because each build while online starts the schedule
    // again.
    _network.listen(this, [this](const NetworkState& previous, const NetworkState& next) {
        if (previous.isConnected != next.isConnected)
            build();
    });
    _sync.listen(this, [this](const SyncState&, const SyncState& next) {
        if (next.status == SyncStatus::error) {
            StyledLoading::dismiss();
            // A service that does not answer fails every cycle: that is
            // told once, when it starts, and once more when it ends.
            if (!_sync.failsToReach())
                StyledToast::fail(UxLocalizations().syncError());
        }
        render(next);
    });
    connect(&_sync, &SyncCubit::serviceUnreachable, this,
            [] { StyledToast::fail(UxLocalizations().syncUnreachable()); });
    connect(&_sync, &SyncCubit::serviceReachedAgain, this,
            [] { StyledToast::success(UxLocalizations().syncSuccess()); });
    // Runs last, so that both listeners are in place before the first schedule start can publish a
    // status.
    build();
}

bool SyncButton::showsOffline() const
{
    return _stack->currentWidget() == _offline;
}

void SyncButton::build()
{
    _builtAt = _clock.now();
    if (_network.state().isConnected) {
        _scheduleSync();
        _stack->setCurrentWidget(_control);
    } else {
        _stack->setCurrentWidget(_offline);
    }
    // Also done while offline, so the hidden control is up to date when the connection returns.
    render(_sync.state());
}

void SyncButton::render(const SyncState& state)
{
    const Look look = lookOf(state.status);
    _control->setGlyph(look.glyph);
    _control->setTip(look.tooltip);
    _offline->setTip(UxLocalizations().offline());
}

void SyncButton::_scheduleSync()
{
    // The user id is asked for at each start rather than kept, so a start after a change of user
    // gets the current one.
    fireAndForget(_sync.scheduleSync(SyncType::autoSync, _userId ? _userId() : QString()),
                  QStringLiteral("scheduled sync not started"));
}

void SyncButton::onControlClicked()
{
    const SyncState& state = _sync.state();
    if (lookOf(state.status).clickSyncs) {
        _scheduleSync();
        return;
    }
    // Before the first published status there is no sync time, so the time of the last build
    // stands in.
    const DateTime reference = state.lastSyncTime ? *state.lastSyncTime : _builtAt;
    StyledTooltip::show(_control, lastSyncText(reference, _clock.now()));
}

void SyncButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        render(_sync.state());
    QWidget::changeEvent(event);
}
