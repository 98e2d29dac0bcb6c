#include "app/features/writing/pages/writing_route.h"

#include "app/app/desktop_app.h"
#include "app/core/routes/routes.h"
#include "app/features/profile/profile_cubit.h"
#include "app/features/side_menu/widgets/desktop_main_scaffold.h"
#include "app/features/side_menu/widgets/desktop_side_menu.h"
#include "app/features/writing/page_tree_bloc.h"
#include "app/features/writing/pages/writing_screen.h"
#include "app/features/writing/widgets/page_tree_view.h"
#include "app/features/writing/writing_bloc.h"
#include "platform/locator/service_locator.h"

namespace {

// The signed-in user and the editor preferences as the profile holds them now.
WritingContext profileContext()
{
    auto& locator = ServiceLocator::instance();
    return WritingContext{
        .userId = [&locator] { return locator.get<ProfileCubit>().state().user.id; },
        .desktopSetting = [&locator] { return locator.get<ProfileCubit>().state().desktopSetting; },
        .isConnected = [] { return Global::isConnected; }};
}

} // namespace

void installWritingWorkspace()
{
    // Start-up registers the writing state after this runs.
    DesktopApp::setPendingSaveFlusher([]() -> QCoro::Task<void> {
        auto& locator = ServiceLocator::instance();
        if (!locator.isRegistered<WritingBloc>())
            co_return;
        QCoro::Task<void> flushed = locator.get<WritingBloc>().flushPendingSave();
        co_await std::move(flushed);
    });
    DesktopApp::setScreen(Routes::writing, [](const Clock&) -> QWidget* {
        auto& locator = ServiceLocator::instance();
        auto* body = new WritingScreen(locator.get<WritingBloc>(), locator.get<PageTreeBloc>(),
                                       profileContext());
        auto* scaffold = new DesktopMainScaffold({.body = body, .showSideMenu = true});
        scaffold->setObjectName(QStringLiteral("writingRoute"));
        return scaffold;
    });
    DesktopSideMenu::setWritingContent([]() -> QWidget* {
        auto& locator = ServiceLocator::instance();
        return new PageTreeView(locator.get<PageTreeBloc>(), locator.get<WritingBloc>(),
                                profileContext());
    });
}
