#include "app/core/desktop/browser.h"

#include <QDesktopServices>

bool DesktopBrowser::open(const QUrl& url)
{
    // Only web addresses: a page address is a setting, never a local path.
    if (url.scheme() != u"https" && url.scheme() != u"http")
        return false;
    return QDesktopServices::openUrl(url);
}
