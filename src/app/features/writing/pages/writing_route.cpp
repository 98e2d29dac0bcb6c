/*
 * Connects the writing feature to the rest of the desktop app. installWritingWorkspace hands the
 * app callbacks for flushing and checking unsaved text, for building the writing route, and for
 * filling the side menu; they look their states up in the service locator when they run, not when
 * they are installed. The helpers before it build what the screen needs from other features: the
 * user context, the dialogs, the sounds and the zen panel. The route and the side menu share one
 * writing state and one page tree state, so a change made through either reaches both.
 */
#include "app/features/writing/pages/writing_route.h"

#include "app/app/desktop_app.h"
#include "app/features/audio/audio_cubit.h"
#include "app/features/auth/authentication_bloc.h"
#include "app/features/audio/widgets/sound_effect_dialog.h"
#include "app/core/desktop/browser.h"
#include "app/core/network/network_cubit.h"
#include "app/core/theme/theme_cubit.h"
#include "app/core/vendor/vendor_cubit.h"
#include "app/features/markdown_render/markdown_preview_dialog.h"
#include "app/features/editor/zen_mode_panel.h"
#include "app/core/routes/routes.h"
#include "app/features/profile/profile_cubit.h"
#include "app/features/side_menu/side_menu_cubit.h"
#include "app/features/side_menu/widgets/desktop_main_scaffold.h"
#include "app/features/side_menu/widgets/desktop_side_menu.h"
#include "app/features/sync/sync_cubit.h"
#include "app/features/writing/page_tree_bloc.h"
#include "app/features/writing/pages/writing_screen.h"
#include "app/features/writing/pages/writing_title_bar.h"
#include "app/features/writing/replaced_pages_cubit.h"
#include "app/features/writing/widgets/content_snapshot_dialog.h"
#include "app/features/writing/widgets/page_tree_view.h"
#include "app/features/writing/widgets/replaced_pages_notice.h"
#include "app/features/writing/widgets/unstored_page_notice.h"
#include "app/features/writing/writing_bloc.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/dialog/styled_toast.h"
#include "core/utils/fire_and_forget.h"
#include "platform/locator/service_locator.h"

namespace {

// The id of the signed-in user; "" once nobody is, so that nothing begun
// before a sign-out reads or writes the signed-out writer's book.
QString signedInUserId()
{
    return ServiceLocator::instance().get<AuthenticationBloc>().state().user.id;
}

// The signed-in user and the editor preferences as the profile holds them now.
WritingContext profileContext()
{
    // The context holds functions, not values, so a later sign-in, settings change or loss of
    // connection shows at the next call without building the context again.
    auto& locator = ServiceLocator::instance();
    return WritingContext{
        .userId = signedInUserId,
        .desktopSetting = [&locator] { return locator.get<ProfileCubit>().state().desktopSetting; },
        .isConnected = [] { return Global::isConnected; }};
}

// The editor's image, uploaded for whoever is signed in when it starts.
QCoro::Task<QString> uploadForSignedInUser(QString filePath)
{
    auto& locator = ServiceLocator::instance();
    // Copied before the upload starts, so a change of user while it is under way does not alter
    // whose upload it is.
    const QString userId = signedInUserId();
    QCoro::Task<QString> upload = locator.get<VendorCubit>().uploadImageQiniu(userId, filePath);
    co_return co_await std::move(upload);
}

// The dialogs of the writing screen that other features own.
WritingScreenHooks screenHooks()
{
    WritingScreenHooks hooks;
    hooks.preview = [](const QString& title, const QString& content) {
        auto& locator = ServiceLocator::instance();
        // Read each time a preview opens. The setting can be absent, in which case the font falls
        // back to "system".
        const auto setting = locator.get<ProfileCubit>().state().desktopSetting;
        MarkdownPreviewDialog::open(
            title, content, locator.get<ThemeCubit>().markdownStyleSheet(),
            setting ? setting->fontFamily : QStringLiteral("system"), [](const QUrl& url) {
                return ServiceLocator::instance().get<Browser>().open(url);
            });
    };
    hooks.history = [](const QString& pageId) {
        auto& writing = ServiceLocator::instance().get<WritingBloc>();
        ContentSnapshotDialog::open(writing, pageId, profileContext());
    };
    hooks.uploadImage = uploadForSignedInUser;
    hooks.soundEffect = showSoundEffectDialog;
    hooks.isSoundOn = isAmbienceOn;
    hooks.watchSound = [](QObject* context, std::function<void()> onChange) {
        auto& locator = ServiceLocator::instance();
        // The connection is tied to `context` and ends when that object is destroyed, so
        // `onChange` may safely refer to it. With no audio state registered nothing is connected,
        // which matches isAmbienceOn answering false.
        if (locator.isRegistered<AudioCubit>())
            QObject::connect(&locator.get<AudioCubit>(), &StateHolder::changed, context,
                             std::move(onChange));
    };
    hooks.isSoundEffectOn = isTypingSoundOn;
    hooks.playTypingSound = playTypingSound;
    hooks.notice = [](QWidget* parent) -> QWidget* {
        auto& locator = ServiceLocator::instance();
        // No notice widget is made when nothing tracks replaced pages, so the caller must accept a
        // null pointer.
        if (!locator.isRegistered<ReplacedPagesCubit>())
            return nullptr;
        return new ReplacedPagesNotice(locator.get<ReplacedPagesCubit>(), parent);
    };
    return hooks;
}

// The zen panel over the writing screen's page, its ambience button the
// screen's sound button: made from the finished hooks, whatever order they
// were filled in.
WritingScreenHooks withZenMode(WritingScreenHooks hooks)
{
    // The three sound hooks are copied into the lambda at this point. Replacing one of them in the
    // returned hooks later changes the screen's button but not the panel's, so any such change
    // belongs before this call.
    hooks.zenMode = [soundEffect = hooks.soundEffect, isSoundOn = hooks.isSoundOn,
                     watchSound = hooks.watchSound](
                        const QString& text, std::function<void(const QString&)> update,
                        std::shared_ptr<EditorServices> services) {
        // `update` and `services` are moved into the options, which hold them from here on; the
        // sound hooks are copied, as the lambda needs them again the next time the panel opens.
        ZenModePanel::Options options{.content = text,
                                      .onUpdate = std::move(update),
                                      .services = std::move(services),
                                      .soundEffect = soundEffect,
                                      .isSoundOn = isSoundOn,
                                      .unstoredNotice = [](QWidget* parent) -> QWidget* {
                                          // The notice is made when the panel asks for it, so the
                                          // registration is tested at that time and not when the
                                          // panel opens.
                                          auto& locator = ServiceLocator::instance();
                                          if (!locator.isRegistered<WritingBloc>())
                                              return nullptr;
                                          return new UnstoredPageNotice(
                                              locator.get<WritingBloc>().pendingSave(), parent);
                                      }};
        // Uses the profile's setting as it is at opening. The result can be null, hence the tests
        // below.
        ZenModePanel* panel = ZenModePanel::open(options.withSetting(profileContext().setting()));
        // Its ambience button follows the ambience as the screen's does.
        if (panel && watchSound)
            watchSound(panel, [panel] { panel->refreshAmbience(); });
        // The follower lets the caller pass later text changes on to the panel. Without a panel
        // the caller gets an empty function, which it must test before calling.
        return panel ? panel->follower()
                     : std::function<void(const TextChanges&, const QString&)>();
    };
    return hooks;
}

// Reads again the pages whose unsent text or title pulls replaced, for the
// writing screen's notice.
void tellReplacedPages()
{
    auto& locator = ServiceLocator::instance();
    // The refresh is started and not awaited; callers go on at once and the notice follows when
    // the cubit's state changes.
    if (locator.isRegistered<ReplacedPagesCubit>())
        fireAndForget(locator.get<ReplacedPagesCubit>().refresh(),
                      QStringLiteral("ReplacedPagesCubit.refresh"));
}

} // namespace

void showSoundEffectDialog()
{
    SoundEffectDialog::open();
}

bool isAmbienceOn()
{
    auto& locator = ServiceLocator::instance();
    // The registration test must stand first: the short circuit keeps get() from being called for
    // a state that is not there.
    return locator.isRegistered<AudioCubit>() && locator.get<AudioCubit>().state().isAmbienceOn();
}

bool isTypingSoundOn()
{
    auto& locator = ServiceLocator::instance();
    return locator.isRegistered<AudioCubit>() &&
           locator.get<AudioCubit>().state().isSoundEffectOn;
}

void playTypingSound(TypingSound sound)
{
    auto& locator = ServiceLocator::instance();
    if (!locator.isRegistered<AudioCubit>())
        return;
    auto& audio = locator.get<AudioCubit>();
    // Each sound is started without waiting for it, so typing is not held up by playback; the text
    // passed along names the call if it fails.
    switch (sound) {
    case TypingSound::keydown:
        fireAndForget(audio.playKeydown(), QStringLiteral("playKeydown error"));
        break;
    case TypingSound::space:
        fireAndForget(audio.playSpace(), QStringLiteral("playSpace error"));
        break;
    case TypingSound::enter:
        fireAndForget(audio.playEnter(), QStringLiteral("playEnter error"));
        break;
    }
}

// Stores callbacks and builds no widget itself, so it can run before the states exist.
void installWritingWorkspace()
{
    // Start-up registers the writing state after this runs.
    DesktopApp::setPendingSaveFlusher([]() -> QCoro::Task<void> {
        auto& locator = ServiceLocator::instance();
        // The app can ask for a flush before the writing state is registered; there is then no
        // text to store and the task ends at once.
        if (!locator.isRegistered<WritingBloc>())
            co_return;
        QCoro::Task<void> flushed = locator.get<WritingBloc>().flushPendingSave();
        co_await std::move(flushed);
    });
    DesktopApp::setUnstoredCheck([]() -> std::optional<UnstoredText> {
        auto& locator = ServiceLocator::instance();
        // No writing state means no unstored text, which the empty optional reports.
        if (!locator.isRegistered<WritingBloc>())
            return std::nullopt;
        return locator.get<WritingBloc>().unstored();
    });
    // Unlike the two callbacks above, this one gets its states without asking whether they are
    // registered, so they must be by the time the route is built.
    DesktopApp::setScreen(Routes::writing, [](const Clock& clock) -> QWidget* {
        auto& locator = ServiceLocator::instance();
        auto& sync = locator.get<SyncCubit>();
        auto* body = new WritingScreen(locator.get<WritingBloc>(), locator.get<PageTreeBloc>(),
                                       profileContext(), withZenMode(screenHooks()));
        // `body` is the context of both connections, so they end with the screen. Visiting the
        // route again connects the new screen without leaving the old one listening.
        QObject::connect(&sync, &SyncCubit::pagesApplied, body, &WritingScreen::reloadFromSync);
        QObject::connect(&sync, &SyncCubit::itemsApplied, body,
                         [&locator](const SyncAppliedPages& items) {
                             // The tree follows first, for every batch of items. The toast and the
                             // notice come after it and depend on the batch: a toast when unsent
                             // pages were kept in the recycle bin, a fresh read of the replaced
                             // pages when texts were kept as versions.
                             locator.get<PageTreeBloc>().followSync(items);
                             // Out of the tree, they would be out of mind.
                             if (!items.keptInRecycleBin.isEmpty())
                                 StyledToast::info(
                                     UxLocalizations().unsentPagesKeptInRecycleBin());
                             if (!items.keptAsVersion.isEmpty())
                                 tellReplacedPages();
                         });
        // What pulls replaced before the writer read of it, the last run's too.
        tellReplacedPages();
        // The title bar shares the sync state connected above, and gets the user id as a function,
        // so its actions can ask who is signed in when they run.
        const auto titleBar = writingTitleBarActions({.sideMenu = locator.get<SideMenuCubit>(),
                                                      .sync = sync,
                                                      .network = locator.get<NetworkCubit>(),
                                                      .userId = signedInUserId,
                                                      .clock = clock});
        auto* scaffold = new DesktopMainScaffold(
            {.body = body, .showSideMenu = true, .titleBarActions = titleBar});
        scaffold->setObjectName(QStringLiteral("writingRoute"));
        return scaffold;
    });
    // Builds the menu's tree over the same two states as the screen, so selecting a page in the
    // menu and editing it on the screen act on shared data.
    DesktopSideMenu::setWritingContent([]() -> QWidget* {
        auto& locator = ServiceLocator::instance();
        return new PageTreeView(locator.get<PageTreeBloc>(), locator.get<WritingBloc>(),
                                profileContext());
    });
}
