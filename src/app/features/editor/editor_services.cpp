/*
 * Supplies the default services of the editor by passing file choice to Qt's dialog and messages,
 * loading and pictures to the app's own dialog widgets.
 */
#include "app/features/editor/editor_services.h"

#include "app/features/editor/image_preview_dialog.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/dialog/styled_loading.h"
#include "app/widgets/dialog/styled_toast.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QNetworkAccessManager>

QString EditorServices::imageFilter()
{
    // The patterns match the three types EditorImages::isAcceptedImageType takes; a type added
    // there is not offered here until its suffix is listed.
    return UxLocalizations().images() + u" (*.jpg *.png *.gif *.jpeg)"_qs;
}

QString EditorServices::pickImageFile(QWidget* parent)
{
    // Blocks until the dialog closes; a cancel gives an empty path, on which pastedImageFromFile
    // returns quietly.
    return QFileDialog::getOpenFileName(parent, QString(), QString(), imageFilter());
}

QCoro::Task<bool> EditorServices::keepTextAsVersion()
{
    // EditorImages::dropTextFile replaces the text only on true.
    co_return true; // an editor with no versions to keep
}

void EditorServices::showToast(EditorToastKind kind, const QString& message)
{
    switch (kind) {
    case EditorToastKind::Success:
        StyledToast::success(message);
        break;
    case EditorToastKind::Fail:
        StyledToast::fail(message);
        break;
    case EditorToastKind::Info:
        StyledToast::info(message);
        break;
    }
}

void EditorServices::showLoading(const QString& message)
{
    StyledLoading::show(message);
}

void EditorServices::dismissLoading()
{
    StyledLoading::dismiss();
}

void EditorServices::dismissTopDialog()
{
    StyledDialog::dismiss();
}

void EditorServices::showImage(const QString& link)
{
    if (link.isEmpty())
        return;
    // Pictures come from public addresses: no cookies, no API hooks.
    static QNetworkAccessManager* network = new QNetworkAccessManager(qApp);
    // One manager, made for the first picture shown, serves later previews too.
    ImagePreviewDialog::open(link, network);
}
