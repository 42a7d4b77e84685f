/*
 * Tells whether the desktop can open a link, and hands links over to it. canOpen chooses its check
 * by platform at compile time, and open leaves the work to QDesktopServices.
 */
#include "link_launcher.h"

#include "core/logging/log.h"

#include <QDesktopServices>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <QCoro/QCoroProcess>

#include <chrono>
#include <memory>

namespace zuvelo {

QCoro::Task<bool> DesktopLinkLauncher::canOpen(QUrl url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1StringView("http") || scheme == QLatin1StringView("https"))
        co_return true;
    if (scheme.isEmpty())
        co_return false;
#if defined(Q_OS_WIN)
    // Windows marks a class key as a link scheme by a value named "URL Protocol", so a key without
    // it does not count.
    const QSettings key(QStringLiteral("HKEY_CLASSES_ROOT\\") + scheme, QSettings::NativeFormat);
    co_return key.contains(QStringLiteral("URL Protocol"));
#elif defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    // Without the tool there is no way to ask, so the app counts as absent and ContactUsController
    // turns to the web link.
    if (xdgMime.isEmpty())
        co_return false;
    auto process = std::make_unique<QProcess>();
    using namespace std::chrono_literals;
    QStringList arguments;
    arguments << QStringLiteral("query") << QStringLiteral("default")
              << QStringLiteral("x-scheme-handler/") + scheme;
    co_await qCoro(*process).start(xdgMime, arguments);
    // Awaiting keeps the event loop running; a query that takes longer than two seconds counts as
    // no handler.
    const bool finished = co_await qCoro(*process).waitForFinished(2s);
    // The tool prints the handler's name, so empty output means none is set, even with exit code
    // 0.
    const bool known =
        finished && process->exitCode() == 0 && !process->readAllStandardOutput().trimmed().isEmpty();
    qCDebug(lcUi).noquote() << "🔗 Handler for" << scheme << (known ? "found" : "not found");
    co_return known;
#else
    co_return true;
#endif
}

bool DesktopLinkLauncher::open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

}  // namespace zuvelo
