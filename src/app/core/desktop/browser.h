#pragma once

#include <QUrl>

#include <functional>

// Opens web pages in the user's browser and mail addresses in the user's mail
// program. False when the address is not one of these or the system has no
// program that takes it.
class Browser {
  public:
    virtual ~Browser() = default;
    virtual bool open(const QUrl& url) = 0;
};

class DesktopBrowser final : public Browser {
  public:
    // The system's handler of an address (QDesktopServices by default).
    using Opener = std::function<bool(const QUrl&)>;

    explicit DesktopBrowser(Opener opener = {});

    // http, https and mailto: the only schemes handed to the system.
    static bool isOpenable(const QUrl& url);
    bool open(const QUrl& url) override;

  private:
    Opener _opener;
};
