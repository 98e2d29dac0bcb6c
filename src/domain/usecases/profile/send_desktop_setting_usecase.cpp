/*
 * Sends a desktop setting that was kept as unsent, and drops the kept copy once the account has
 * accepted it.
 */
#include "domain/usecases/profile/send_desktop_setting_usecase.h"

#include "core/utils/logger.h"
#include "domain/core/errors.h"

SendDesktopSettingUseCase::SendDesktopSettingUseCase(ProfileReposity& profiles, UserReposity& users,
                                                     ConnectivityCheck isConnected)
    : _profiles(profiles), _users(users), _isConnected(std::move(isConnected))
{
}

QCoro::Task<DataResponse<NoData>> SendDesktopSettingUseCase::call(QString userId)
{
    if (userId.isEmpty())
        co_return DataResponse<NoData>{.success = true};
    const std::optional<DesktopSetting> unsent = co_await _profiles.unsentDesktopSetting(userId);
    // Nothing is kept for this user, so there is nothing to do, online or not.
    if (!unsent)
        co_return DataResponse<NoData>{.success = true};
    // Awaited on its own: the GCC 12 rule of DESIGN.md (Coroutines on GCC 12).
    const bool online = co_await _isConnected();
    if (!online)
        co_return DataResponse<NoData>{.success = false};
    QCoro::Task<bool> sending = send(_profiles, _users, userId, *unsent);
    const bool sent = co_await std::move(sending);
    co_return DataResponse<NoData>{.success = sent};
}

QCoro::Task<bool> SendDesktopSettingUseCase::send(ProfileReposity& profiles, UserReposity& users,
                                                  QString userId, DesktopSetting setting)
{
    bool sent = false;
    try {
        QCoro::Task<DataResponse<bool>> request = users.updateSetting(userId, setting);
        const DataResponse<bool> reply = co_await std::move(request);
        sent = reply.success;
        // A refusal comes as a normal reply, not as an exception. It is logged, and the kept
        // setting stays for another try.
        if (!sent)
            Logger::info(QStringLiteral("the account refused the desktop setting: %1")
                             .arg(reply.failure ? reply.failure->message : QString()));
    } catch (const PenmoorError& e) {
        // A failed request or a reply that is no answer: the setting stays
        // kept here and goes with the next try.
        Logger::info(QStringLiteral("desktop setting not sent: %1").arg(e.message()));
    }
    // Forgetting comes last and needs a reply that says success: done any earlier, a failed
    // request would lose the setting. Both the user id and the setting name what was sent. An
    // exception other than PenmoorError skips this step and goes to the caller, with the setting
    // still kept.
    if (sent) {
        QCoro::Task<void> forgetting = profiles.forgetSentDesktopSetting(userId, setting);
        co_await std::move(forgetting);
    }
    co_return sent;
}
