#pragma once

#include <QUrl>

// Opens web pages in the user's browser.
class Browser {
  public:
    virtual ~Browser() = default;
    virtual bool open(const QUrl& url) = 0;
};

class DesktopBrowser final : public Browser {
  public:
    bool open(const QUrl& url) override;
};
