#include "app/core/desktop/browser.h"

#include <QDesktopServices>

DesktopBrowser::DesktopBrowser(Opener opener)
    : _opener(opener ? std::move(opener) : Opener(&QDesktopServices::openUrl))
{
}

bool DesktopBrowser::isOpenable(const QUrl& url)
{
    // Web pages and mail only: an address may be text of a page, never a
    // local path or a scheme that starts another program.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"https" || scheme == u"http" || scheme == u"mailto");
}

bool DesktopBrowser::open(const QUrl& url)
{
    return isOpenable(url) && _opener(url);
}
