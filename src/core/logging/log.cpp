/*
 * Every Qt log line passes through one handler, which redacts the text once and gives that copy to
 * the registered sinks, then to the handler installed before it, or to stderr if none is recorded.
 * A mutex guards the sink list and the id counter, which threads share. Adding a sink also
 * installs the handler.
 */
#include "core/logging/log.h"

#include "core/logging/redact.h"

#include <QMutex>

#include <cstdio>
#include <map>

Q_LOGGING_CATEGORY(lcApp, "zuvelo.app")
Q_LOGGING_CATEGORY(lcCache, "zuvelo.cache")
Q_LOGGING_CATEGORY(lcStorage, "zuvelo.storage")
Q_LOGGING_CATEGORY(lcNetwork, "zuvelo.network")
Q_LOGGING_CATEGORY(lcAuth, "zuvelo.auth")
Q_LOGGING_CATEGORY(lcIngest, "zuvelo.ingest")
Q_LOGGING_CATEGORY(lcCatalogue, "zuvelo.catalogue")
Q_LOGGING_CATEGORY(lcPlayer, "zuvelo.player")
Q_LOGGING_CATEGORY(lcUi, "zuvelo.ui")

namespace zuvelo::logging {
namespace {

QtMessageHandler g_previous = nullptr;
QMutex g_sinkMutex;  // log lines can come from worker threads
std::map<int, Sink> g_sinks;
int g_nextSink = 1;

void redactingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QString safe = redact(message);
    {
        // The lock stays held while the sinks run, so a sink that calls addSink() or removeSink()
        // would deadlock: QMutex is not recursive.
        QMutexLocker lock(&g_sinkMutex);
        for (const auto& [id, sink] : g_sinks)
            sink(type, safe);
    }
    if (g_previous) {
        g_previous(type, context, safe);
        return;
    }
    const QByteArray line = qFormatLogMessage(type, context, safe).toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

}  // namespace

void installRedactingHandler()
{
    // A second install would store redactingHandler in g_previous as its own predecessor, and a
    // log line would then recurse without end.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    g_previous = qInstallMessageHandler(redactingHandler);
}

int addSink(Sink sink)
{
    installRedactingHandler();
    QMutexLocker lock(&g_sinkMutex);
    const int id = g_nextSink++;
    g_sinks.emplace(id, std::move(sink));
    return id;
}

void removeSink(int id)
{
    QMutexLocker lock(&g_sinkMutex);
    g_sinks.erase(id);
}

}  // namespace zuvelo::logging
