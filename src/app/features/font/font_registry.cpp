#include "app/features/font/font_registry.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

bool ApplicationFontRegistry::registerFont(const QByteArray& data, const QString& family)
{
    const int id = QFontDatabase::addApplicationFontFromData(data);
    if (id < 0)
        return false;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        return false;
    if (families.constFirst() != family)
        QFont::insertSubstitution(family, families.constFirst());
    return true;
}
