/*
 * Switches the process-wide locale, answers text requests against it, and finds an accessor by
 * walking up a QObject's parents. load() leaves its result in the shared lookup, which text()
 * reads again at each call.
 */
#include "app/l10n/ux_localizations.h"

#include "app/l10n/composite_message_lookup.h"
#include "app/l10n/locale_name.h"
#include "app/l10n/localization_scope.h"
#include "app/l10n/messages_all.h"

#include <QtGlobal>

namespace {

// A country that is present but empty names the language alone.
QString nameOf(const UxLocale& locale)
{
    // The script is dropped as well: "zh" with script "Hans" and an empty country gives "zh",
    // where toString() would give "zh_Hans".
    if (locale.countryCode && locale.countryCode->isEmpty())
        return locale.languageCode;
    return locale.toString();
}

} // namespace

UxLocalizations UxLocalizations::load(const UxLocale& locale)
{
    // One canonical name serves both calls below, so the table is registered and looked up under
    // the same spelling.
    const QString name = canonicalizedLocale(nameOf(locale));
    initializeMessages(name);
    CompositeMessageLookup::setCurrentLocale(name);
    return UxLocalizations();
}

const UxLocalizations* UxLocalizations::maybeOf(const QObject* context)
{
    for (const QObject* object = context; object; object = object->parent()) {
        if (const auto* scope = qobject_cast<const LocalizationScope*>(object))
            return &scope->localizations();
        // Direct children only: a scope deeper inside a sibling's subtree does not cover this
        // context.
        if (const auto* scope =
                object->findChild<LocalizationScope*>(QString(), Qt::FindDirectChildrenOnly))
            return &scope->localizations();
    }
    return nullptr;
}

const UxLocalizations& UxLocalizations::of(const QObject* context)
{
    const UxLocalizations* localizations = maybeOf(context);
    if (!localizations)
        qFatal("UxLocalizations::of: no LocalizationScope above the context");
    return *localizations;
}

QString UxLocalizations::currentLocaleName()
{
    return CompositeMessageLookup::currentLocale();
}

QString UxLocalizations::text(std::u16string_view key, const MessageArgs& args)
{
    if (CompositeMessageLookup* lookup = CompositeMessageLookup::processLookup()) {
        if (auto found = lookup->lookupMessage(CompositeMessageLookup::currentLocale(), key, args))
            return *std::move(found);
    }
    // The defaults are the Chinese table itself, so they cannot drift from it.
    const auto fallback = chineseMessages().lookupMessage(key, args);
    Q_ASSERT_X(fallback, "UxLocalizations", "a key missing from the Chinese table");
    // Without assertions, a key that the Chinese table lacks too shows as an empty text.
    return fallback.value_or(QString());
}
