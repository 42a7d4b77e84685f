#include "core/services/quit_on_signals.h"

#include "core/logging/log.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace zuvelo {

namespace {

constexpr std::array kSignals = {SIGTERM, SIGINT, SIGHUP};
int g_sockets[2] = {-1, -1};  // [0] written by the handler, [1] read by the event loop

void onSignal(int number)
{
    const int interrupted = errno;  // the code the signal interrupted may be about to read it
    const char byte = char(number);
    [[maybe_unused]] const auto written = ::write(g_sockets[0], &byte, 1);
    errno = interrupted;
}

}  // namespace

QuitOnSignals::QuitOnSignals(QObject* parent) : QObject(parent)
{
    if (g_sockets[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_sockets) != 0) {
        qCWarning(lcApp) << "⚠️ Stop requests will end the app without its clean-up";
        return;
    }
    m_notifier = new QSocketNotifier(g_sockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [] {
        char byte = 0;
        if (::read(g_sockets[1], &byte, 1) == 1)
            qCDebug(lcApp) << "🛑 Asked to stop (signal" << int(byte) << ") - closing";
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kSignals)
        ::sigaction(number, &action, nullptr);
}

QuitOnSignals::~QuitOnSignals()
{
    if (!m_notifier)
        return;
    // Back to the default: a stop after this point ends the process at once.
    for (const int number : kSignals)
        std::signal(number, SIG_DFL);
    ::close(g_sockets[0]);
    ::close(g_sockets[1]);
    g_sockets[0] = g_sockets[1] = -1;
}

}  // namespace zuvelo
