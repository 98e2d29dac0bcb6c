#pragma once

#include "app/l10n/ux_localizations.h"
#include "app/widgets/dialog/styled_toast.h"
#include "domain/core/data_response.h"

// The toast after an export: a failure says so; a success without anything
// written (the writer closed the save dialog) says nothing.
inline void showExportResult(const DataResponse<bool>& done)
{
    const UxLocalizations l10n;
    if (!done.success)
        StyledToast::fail(l10n.exportFail());
    else if (done.data.value_or(true))
        StyledToast::success(l10n.exportSuccess());
}
