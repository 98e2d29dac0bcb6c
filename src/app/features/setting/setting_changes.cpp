#include "app/features/setting/setting_changes.h"

#include "app/core/global/global.h"
#include "app/core/images/image_check.h"
#include "app/core/localization/locale_cubit.h"
#include "app/core/theme/theme_cubit.h"
#include "app/core/timing/delays.h"
#include "app/features/profile/profile_cubit.h"
#include "app/features/writing/writing_bloc.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/editor_background.h"
#include "app/widgets/dialog/styled_toast.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"
#include "domain/core/errors.h"
#include "platform/dialogs/open_file_dialog.h"
#include "platform/locator/service_locator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

namespace {

constexpr qint64 kMinuteMs = 60000;
// The interval is kept as 32-bit milliseconds.
constexpr qint64 kMaxMinutes = std::numeric_limits<qint32>::max() / kMinuteMs;

bool isDigits(const QString& text)
{
    return !text.isEmpty() &&
           std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Digits only (the field takes no other key); none when empty, not digits or
// too long for 64 bits.
std::optional<qint64> wholeNumber(const QString& text)
{
    if (!isDigits(text))
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Says what became of a change once the account answered (or could not be
// asked): updated, or kept here to be sent. A free function: the dialog may
// have closed by then.
QCoro::Task<void> tellSaved(QCoro::Task<bool> saving)
{
    const bool sent = co_await std::move(saving);
    if (sent)
        StyledToast::success(UxLocalizations().updateSuccess());
    else
        StyledToast::info(UxLocalizations().settingKeptUnsent());
}

} // namespace

SettingChanges::SettingChanges(ProfileCubit& profile, WritingBloc* writing)
    : _profile(profile), _writing(writing)
{
}

DesktopSetting SettingChanges::desktopSettingOf(const Profile& profile)
{
    return profile.desktopSetting.value_or(DesktopSetting{});
}

void SettingChanges::changeDesktopSetting(const std::function<void(DesktopSetting&)>& change,
                                          bool refreshPage)
{
    Profile profile = _profile.state();
    DesktopSetting setting = desktopSettingOf(profile);
    change(setting);
    profile.desktopSetting = setting;
    QCoro::Task<bool> saving =
        _profile.updateProfileAndSend(ProfileParams{.profile = profile, .syncToServer = true});
    if (refreshPage && _writing)
        _writing->add(PageRefreshed{});
    fireAndForget(tellSaved(std::move(saving)), QStringLiteral("desktop setting not saved"));
}

void SettingChanges::setFollowSystemTheme(bool on)
{
    Profile profile = _profile.state();
    profile.isFollowSystemTheme = on;
    _profile.updateProfile(ProfileParams{.profile = profile, .syncToServer = false});
    if (on)
        ServiceLocator::instance().get<ThemeCubit>().followSystemTheme();
    StyledToast::success(UxLocalizations().updateSuccess());
}

void SettingChanges::setChinese(bool chinese)
{
    ServiceLocator::instance().get<LocaleCubit>().changeLocale(
        chinese ? QStringLiteral("zh_CN") : QStringLiteral("en_US"));
    StyledToast::success(UxLocalizations().updateSuccess());
}

QCoro::Task<bool> SettingChanges::importBackground()
{
    auto& dialog = ServiceLocator::instance().get<OpenFileDialog>();
    QList<OpenFileDialog::FileTypeGroup> groups{
        {UxLocalizations().images(),
         {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg")}}};
    auto picking = dialog.getOpenPath(groups);
    const std::optional<QString> picked = co_await std::move(picking);
    if (!picked)
        co_return false;
    const QString folder = Global::applicationDocumentPath + QStringLiteral("/backgrounds");
    const QString target = EditorBackground::customFilePath();
    if (!QDir().mkpath(folder))
        throw PenmoorError(QStringLiteral("the folder of backgrounds cannot be made"));
    // The picked file goes next to the old one first: a copy that fails
    // halfway leaves the old picture in place.
    const QString incoming = target + QStringLiteral(".incoming");
    QFile::remove(incoming);
    if (!QFile::copy(*picked, incoming))
        throw PenmoorError(QStringLiteral("the picked picture cannot be copied"));
    // A file that is no whole picture would leave an empty or half-grey
    // background: the old one stays. It is checked as it will be shown.
    const ImageCheck::Result checked = EditorBackground::readPicture(incoming);
    if (!checked.isTaken()) {
        QFile::remove(incoming);
        StyledToast::fail(ImageCheck::refusalText(checked), Delays::toastToReadMs);
        co_return false;
    }
    // One rename replaces the old picture: until it succeeds the old one is
    // in place, and when it fails the old one stays.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(incoming.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    if (error) {
        QFile::remove(incoming);
        throw PenmoorError(QStringLiteral("the picked picture cannot be kept: %1")
                               .arg(QString::fromStdString(error.message())));
    }
    EditorBackground::notifyChanged();
    StyledToast::success(UxLocalizations().importSuccess());
    co_return true;
}

qint64 SettingChanges::minutesOf(qint64 milliseconds)
{
    return std::max<qint64>(1, milliseconds / kMinuteMs);
}

QString SettingChanges::snapshotIntervalError(const QString& text)
{
    const UxLocalizations l10n;
    if (text.isEmpty())
        return l10n.requiredField();
    if (!isDigits(text))
        return l10n.numeric();
    const std::optional<qint64> minutes = wholeNumber(text);
    if (minutes && *minutes < 1)
        return l10n.minValueOne();
    // A number of digits too long for 64 bits is still a number: it is out
    // of range, as is one past the 32-bit milliseconds, which would wrap.
    if (!minutes || *minutes > kMaxMinutes)
        return l10n.snapshotIntervalRange(kMaxMinutes);
    return {};
}

std::optional<int> SettingChanges::snapshotIntervalMs(const QString& text)
{
    if (!snapshotIntervalError(text).isEmpty())
        return std::nullopt;
    return int(std::max<qint64>(*wholeNumber(text), 1) * kMinuteMs);
}
