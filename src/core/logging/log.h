#pragma once

#include <QLoggingCategory>

#include <functional>

// One category per area, so each can be silenced with QT_LOGGING_RULES ("zuvelo.storage=false").
// Lines carry the kind in their emoji prefix (✅ ⚠️ ❌ 🌐 🔄 💾 ...); there are no levels beyond
// Qt's own.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcCache)
Q_DECLARE_LOGGING_CATEGORY(lcStorage)
Q_DECLARE_LOGGING_CATEGORY(lcNetwork)
Q_DECLARE_LOGGING_CATEGORY(lcAuth)
Q_DECLARE_LOGGING_CATEGORY(lcIngest)
Q_DECLARE_LOGGING_CATEGORY(lcCatalogue)
Q_DECLARE_LOGGING_CATEGORY(lcPlayer)
Q_DECLARE_LOGGING_CATEGORY(lcUi)

namespace zuvelo::logging {

// Routes every Qt log line through redact() before it is printed, so a URL or token that slips
// into a message never reaches the terminal in clear. Idempotent.
void installRedactingHandler();

// Receives every line after redaction (tests use it to read what would be printed).
using Sink = std::function<void(QtMsgType, const QString&)>;
int addSink(Sink sink);
void removeSink(int id);

}  // namespace zuvelo::logging
