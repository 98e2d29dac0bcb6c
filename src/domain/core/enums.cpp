/*
 * Builds the RangeError for an index outside an enum's values, so enums.h can throw it without
 * including errors.h.
 */
#include "domain/core/enums.h"

#include "domain/core/errors.h"

void throwEnumRangeError(std::string_view typeName, qint64 index)
{
    throw RangeError(
        QStringLiteral("Invalid value: %1 is not a valid index of %2")
            .arg(index)
            .arg(QString::fromLatin1(typeName.data(), static_cast<qsizetype>(typeName.size()))));
}
