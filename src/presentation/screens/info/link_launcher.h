#pragma once

#include <QUrl>

#include <QCoro/QCoroTask>

namespace zuvelo {

// Opens outside links: an app's own link form, or a web page in the browser.
class LinkLauncher {
public:
    virtual ~LinkLauncher() = default;
    // Whether this device has a handler for the link's scheme (the app installed).
    virtual QCoro::Task<bool> canOpen(QUrl url) = 0;
    // Hands the link to its handler; false when that was refused.
    virtual bool open(const QUrl& url) = 0;
};

// The desktop's handlers: a web link goes to the default browser; an app link only when the
// system lists a handler for its scheme (asking to open one without a handler would start a
// helper that fails out of sight).
class DesktopLinkLauncher final : public LinkLauncher {
public:
    QCoro::Task<bool> canOpen(QUrl url) override;
    bool open(const QUrl& url) override;
};

}  // namespace zuvelo
