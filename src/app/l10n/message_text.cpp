#include "app/l10n/message_text.h"

#include "app/l10n/ux_localizations.h"

#include <QMetaProperty>

QString messageText(const QString& key)
{
    // Every message of the tables is a property of the accessor.
    const QMetaObject& meta = UxLocalizations::staticMetaObject;
    const int index = meta.indexOfProperty(key.toLatin1().constData());
    if (index < 0)
        return key;
    const UxLocalizations l10n;
    return meta.property(index).readOnGadget(&l10n).toString();
}
