/*
 * Turns a locale text into published state and writes the published locale back to the profile as
 * text. changeLocale() parses and emits; onChange() formats the new state and starts the save
 * without waiting for it.
 */
#include "app/core/localization/locale_cubit.h"

#include "app/core/profile/profile_keeper.h"
#include "core/utils/fire_and_forget.h"
#include "platform/locator/service_locator.h"

std::optional<UxLocale> LocaleCubit::parse(const QString& text)
{
    const qsizetype split = text.indexOf(u'_');
    // 0 would mean an empty language, so "_US" is refused like "enUS"; "en_" passes, with an empty
    // country.
    if (split <= 0)
        return std::nullopt;
    return UxLocale{.languageCode = text.left(split), .countryCode = text.mid(split + 1)};
}

QString LocaleCubit::nameOf(const UxLocale& locale)
{
    return locale.languageCode + u'_' + locale.countryCode.value_or(QString());
}

bool LocaleCubit::changeLocale(const QString& text)
{
    const auto locale = parse(text);
    if (!locale)
        return false;
    emitState(LocaleState{*locale});
    return true;
}

void LocaleCubit::onChange(const LocaleState&, const LocaleState& next)
{
    const QString text = nameOf(next.locale);
    auto& profiles = ServiceLocator::instance().get<ProfileKeeper>();
    // `false` keeps the choice off the server; `text` is captured by value because the task can
    // outlive this call.
    fireAndForget(profiles.changeProfile([text](Profile& p) { p.locale = text; }, false),
                  QStringLiteral("locale not stored"));
}
