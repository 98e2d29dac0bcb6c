/*
 * Shows the card from which a signed-in user starts the first sync or signs out. The start button
 * only launches the sync; its outcome arrives later through the cubit's errorReported signal or
 * its state, which leads to _finish and the writing screen. The _busy flag is shared by both paths
 * and keeps a start and a sign-out from overlapping. Both coroutines can outlive the screen, so
 * they hold a QPointer to it and test it after each wait before touching a member.
 */
#include "app/features/sync/pages/first_sync_screen.h"

#include "app/core/global/global.h"
#include "app/core/network/connectivity.h"
#include "app/core/routes/beamer_delegates.h"
#include "app/core/routes/routes.h"
#include "app/core/timing/delays.h"
#include "app/core/timing/motion.h"
#include "app/features/auth/authentication_bloc.h"
#include "app/features/profile/profile_cubit.h"
#include "app/features/side_menu/widgets/desktop_main_scaffold.h"
#include "app/features/sync/sync_cubit.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/loading_elevated_button.h"
#include "app/widgets/buttons/text_button.h"
#include "app/widgets/controls/shadow_card.h"
#include "app/widgets/dialog/styled_toast.h"
#include "app/widgets/painting/paint_util.h"
#include "app/widgets/theme/current_theme.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"
#include "platform/locator/service_locator.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

template <typename T> T& get()
{
    return ServiceLocator::instance().get<T>();
}

// Larger titles get the lighter weight: 22 pixels gives Normal, 16 gives Medium. The label starts
// empty and gets its text in retranslate.
QLabel* titleLabel(int pixelSize, QWidget* parent)
{
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(pixelSize > 18 ? QFont::Normal : QFont::Medium);
    label->setFont(font);
    return label;
}

} // namespace

// The sync cubit is held by reference and must outlive the screen. The widgets are created without
// their texts; retranslate fills them in at the end, when all the labels and buttons it writes to
// exist.
FirstSyncScreen::FirstSyncScreen(SyncCubit& sync, QWidget* parent) : QWidget(parent), _sync(sync)
{
    setObjectName(QStringLiteral("firstSyncScreen"));
    ShadowCard* card = DesktopMainScaffold::cardScreen(this, QStringLiteral("firstSync"));
    QWidget* content = card->face();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);

    auto* welcomeRow = new QHBoxLayout;
    welcomeRow->setSpacing(0);
    _welcome = titleLabel(22, content);
    _welcome->setObjectName(QStringLiteral("welcomeText"));
    _username = titleLabel(22, content);
    _username->setObjectName(QStringLiteral("usernameText"));
    welcomeRow->addStretch(1);
    welcomeRow->addWidget(_welcome);
    welcomeRow->addWidget(_username, 0);
    welcomeRow->addStretch(1);
    column->addLayout(welcomeRow);

    _required = titleLabel(16, content);
    _required->setObjectName(QStringLiteral("firstSyncRequiredText"));
    _required->setAlignment(Qt::AlignCenter);
    _required->setWordWrap(true);
    column->addWidget(_required);
    _onDemand = titleLabel(16, content);
    _onDemand->setObjectName(QStringLiteral("pageOnDemandText"));
    _onDemand->setAlignment(Qt::AlignCenter);
    _onDemand->setWordWrap(true);
    column->addWidget(_onDemand);

    auto* picture = new QLabel(content);
    picture->setObjectName(QStringLiteral("firstSyncPicture"));
    // A display ratio above 1 is used as it is, so 1.5 stays 1.5, while a ratio of 1 is raised to
    // 2 and the picture is drawn with more pixels than it needs.
    picture->setPixmap(PaintUtil::svgPicture(QStringLiteral(":/imgs/ginger-cat-updated.svg"), 200,
                                             devicePixelRatioF() > 1 ? devicePixelRatioF() : 2));
    column->addWidget(picture, 0, Qt::AlignHCenter);

    // The controller passed to the callback is ignored, because the loading state is also ended
    // from the error handler, outside any press. The code therefore calls start and stop on the
    // button itself.
    _start = new LoadingElevatedButton(
        {.onPressed = [this](LoadingElevatedButton::Controller&) { _startPressed(); },
         .width = 300,
         .borderRadius = 6},
        content);
    _start->setObjectName(QStringLiteral("startInitializationButton"));
    column->addWidget(_start, 0, Qt::AlignHCenter);

    _logout = new TextButton(QString(), CurrentTheme::tokens().mutedButtonText, content);
    _logout->setObjectName(QStringLiteral("logoutButton"));
    _logout->setCursor(Qt::PointingHandCursor);
    connect(_logout, &QPushButton::clicked, this,
            [this] { fireAndForget(_logoutPressed(), QStringLiteral("sign-out failed")); });
    // The colour was handed to the button as a value, so a theme change has to set it again. The
    // cast is needed because the field is declared as a plain QPushButton.
    connect(CurrentTheme::instance(), &CurrentTheme::changed, _logout, [this] {
        static_cast<TextButton*>(_logout)->setColor(CurrentTheme::tokens().mutedButtonText);
    });
    column->addWidget(_logout, 0, Qt::AlignHCenter);

    card->fadeIn(Motion::loginCardFade.scaled());

    // A retry that fails while the status is still error publishes no state:
    // the screen would spin on for good. So a busy screen takes every error.
    connect(&_sync, &SyncCubit::errorReported, this, [this](bool published) {
        // The argument is false when the cubit was already in the error status. An idle screen
        // thus shows the first error of a series and stays quiet for the repeats, while a press on
        // start makes the next error count again.
        if (!published && !_busy)
            return;
        _busy = false;
        _start->stop();
        StyledToast::fail(UxLocalizations().syncError());
    });
    _sync.listen(this, [this](const SyncState&, const SyncState& next) {
        // _busy is not cleared on success, so after a start from this screen both buttons stay
        // inert while _finish waits and leaves.
        if (next.status == SyncStatus::firstSyncFinished)
            fireAndForget(_finish(), QStringLiteral("first sync not finished"));
    });
    retranslate();
}

void FirstSyncScreen::retranslate()
{
    const UxLocalizations l10n;
    // Must be set before the user name, whose available width depends on how wide this text is in
    // the current language.
    _welcome->setText(l10n.welcomeString());
    const QString username = get<ProfileCubit>().state().user.username;
    // Cut with an ellipsis where the card is too narrow for the whole name.
    const int room = 400 - 48 - _welcome->sizeHint().width();
    // The room is the card's 400 less the two side margins of 24 and the welcome text: with a
    // welcome text 150 wide, 202 remain. The tooltip keeps the full name.
    _username->setText(_username->fontMetrics().elidedText(username, Qt::ElideRight, room));
    _username->setToolTip(username);
    _required->setText(l10n.firstSyncRequired());
    _onDemand->setText(l10n.pageOnDemandDescription());
    _onDemand->setStyleSheet(
        QStringLiteral("color: %1;").arg(PaintUtil::css(CurrentTheme::tokens().secondaryText)));
    _start->setText(l10n.startInitialization());
    _start->setAccessibleName(l10n.startInitialization());
    _logout->setText(l10n.logout());
    _logout->setAccessibleName(l10n.logout());
}

void FirstSyncScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Enter starts the sync: the screen asks for nothing else first.
    if (!_focusGiven) {
        // Show events come again whenever the screen is hidden and shown. Focus is given only the
        // first time, so a later one does not take it from where the user put it.
        _focusGiven = true;
        _start->setFocus(Qt::OtherFocusReason);
    }
}

void FirstSyncScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void FirstSyncScreen::_startPressed()
{
    if (_start->isLoading())
        return;
    // A sign-out is running: the button only widens again.
    if (_busy) {
        _start->stop();
        return;
    }
    // This reads a flag at once, whereas the sign-out waits for a connectivity check. Nothing has
    // been marked busy yet, so the user can simply press again once online.
    if (!Global::isConnected) {
        _start->stop();
        StyledToast::info(UxLocalizations().deviceOffline());
        return;
    }
    // Set before the sync is launched, so that an error reported during the call already finds the
    // screen busy and resets it.
    _busy = true;
    _start->start();
    // Returns without waiting for the sync. Only the two cubit connections made in the constructor
    // tell how it ended.
    _sync.fistSync(get<ProfileCubit>().state().user.id);
}

// Runs in two waits, first for the connectivity and then for the sign-out. _busy is set only
// between them, so being offline leaves the screen as it was.
QCoro::Task<void> FirstSyncScreen::_logoutPressed()
{
    if (_busy)
        co_return;
    QPointer<FirstSyncScreen> self(this);
    auto online = get<Connectivity>().isConnected();
    const bool connected = co_await std::move(online);
    if (!self)
        co_return;
    if (!connected) {
        StyledToast::info(UxLocalizations().deviceOffline());
        co_return;
    }
    // A second press while the first waited for the connectivity.
    if (_busy)
        co_return;
    // A start pressed during the connectivity check also sets _busy, and the sign-out then gives
    // way to it at the test above. From here on the start button is blocked in turn.
    _busy = true;
    DataResponse<bool> result;
    try {
        auto signOut = get<AuthenticationBloc>().logout();
        result = co_await std::move(signOut);
    } catch (...) {
        // Transport failures were shown by the error hooks.
        Logger::info(QStringLiteral("sign-out ended without a reply"));
        // Turns an exception into the same outcome as a refused sign-out, so the code below has
        // one failure path that frees the screen and shows the message.
        result.success = false;
    }
    if (!self)
        co_return;
    _busy = false;
    if (!result.success) {
        StyledToast::fail(UxLocalizations().logoutFail());
        co_return;
    }
    // Reached only after a successful sign-out; a failed one leaves the sync untouched. This call
    // also cancels a first sync, and it is not awaited, so the logout event below is added without
    // waiting for the stop to complete.
    fireAndForget(_sync.stopScheduleSync(), QStringLiteral("sync not stopped"));
    get<AuthenticationBloc>().add(AuthenticationLogoutRequested{});
}

QCoro::Task<void> FirstSyncScreen::_finish()
{
    // One move to the writing screen, however many finished events come.
    if (_finishing)
        co_return;
    // Set before the first wait and never cleared, so a finished event that arrives during the
    // pause or the profile read ends at the check above.
    _finishing = true;
    QPointer<FirstSyncScreen> self(this);
    auto pause = Delays::wait(Delays::firstSyncFinishedMs);
    co_await std::move(pause);
    if (!self)
        co_return;
    // The profile learns of the finished first sync from the sync log; the
    // writing screen is open only to a profile that knows of it.
    auto reading = get<ProfileCubit>().getProfile();
    co_await std::move(reading);
    if (!self)
        co_return;
    // Comes after the last check, so a screen closed in the meantime neither shows the message nor
    // moves the user to another route.
    StyledToast::success(UxLocalizations().firstSyncFinished());
    get<BeamerDelegates>().beamToNamed(Routes::writing, true);
}
