/*
 * Turns a toast type into its qualified text; a value outside the three enumerators yields an
 * empty string.
 */
#include "app/widgets/dialog/toast_type.h"

QString toString(ToastType type)
{
    switch (type) {
    case ToastType::success:
        return QStringLiteral("ToastType.success");
    case ToastType::fail:
        return QStringLiteral("ToastType.fail");
    case ToastType::info:
        return QStringLiteral("ToastType.info");
    }
    return {};
}
