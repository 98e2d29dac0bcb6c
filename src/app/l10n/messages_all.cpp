/*
 * Maps a locale name to one of the two compiled-in tables and registers that table in the
 * process-wide lookup. initializeMessages settles the name first, and addLocale then calls
 * findGeneratedMessagesFor to get the table.
 */
#include "app/l10n/messages_all.h"

#include "app/l10n/composite_message_lookup.h"
#include "app/l10n/locale_name.h"

namespace {

// Both tables are compiled in, so there is nothing to fetch before registering one.
bool isLoadableTable(const QString& name)
{
    return name == u"en" || name == u"zh";
}

const MessageLookup* findExact(const QString& localeName)
{
    if (localeName == u"en")
        return &englishMessages();
    if (localeName == u"zh")
        return &chineseMessages();
    return nullptr;
}

bool messagesExistFor(const QString& localeName)
{
    return findExact(localeName) != nullptr;
}

const MessageLookup* findGeneratedMessagesFor(const QString& localeName)
{
    const auto actual = verifiedLocale(localeName, messagesExistFor);
    return actual ? findExact(*actual) : nullptr;
}

} // namespace

bool initializeMessages(const QString& localeName)
{
    // "zh_CN" fails the test as it stands and in canonical form, then passes as "zh", so the table
    // is registered under "zh" and not under "zh_CN".
    const auto available = verifiedLocale(localeName, isLoadableTable);
    if (!available)
        return false;
    CompositeMessageLookup::initializeProcessLookup().addLocale(*available,
                                                                findGeneratedMessagesFor);
    return true;
}
