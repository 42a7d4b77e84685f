#pragma once

#include "data/services/xtream/xtream_json_repair.h"
#include "domain/entities/channel.h"
#include "domain/entities/content_type.h"
#include "domain/entities/xtream_codes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <stdexcept>

namespace zuvelo {

// A failure of the Xtream Codes client. The text never carries an address with credentials.
class XtreamError : public std::runtime_error {
public:
    enum class Kind {
        status,     // the panel answered with a status other than 200
        timeout,    // the head or the body did not arrive in time
        network,    // the transfer broke off (connection refused, dropped, ...)
        truncated,  // fewer body bytes than the declared length
        refused,    // the panel rejected the account (an "auth": 0 object in place of a list)
        decode,     // the body is not JSON even after repair, or not the expected shape
        cancelled,  // the download was cancelled (sign-out)
    };
    XtreamError(Kind kind, const QString& message) : std::runtime_error(message.toStdString()), m_kind(kind)
    {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Where stream URLs of one account point: the server address without one trailing "/", and the
// user name and password as they enter a URL path (percent-encoded), all UTF-8.
struct XtreamStreamBase {
    QByteArray server;
    QByteArray user;
    QByteArray password;

    static XtreamStreamBase of(const XtreamCodes& codes);
};

// The three bulk lists of the player API.
enum class XtreamListKind { live, vod, series };

// "live_streams", "vod_streams", "series": the label of a list in log lines.
const char* xtreamListLabel(XtreamListKind kind);
ContentType contentTypeOf(XtreamListKind kind);

// Decodes one list body (a JSON array of rows) and maps every row to a Channel, in one pass with
// simdjson. Panels are inconsistent, so a row's value of an unexpected type is read as its text
// form (or ignored when it is an object) instead of failing the list. A body that does not parse
// is read as panels mean it (malformed UTF-8 replaced, raw control characters inside texts
// escaped), then repaired textually (repairXtreamJson); when even that fails, its rows are read
// one by one and a row that cannot be read is skipped and counted in the log. Safe to call on any
// thread. Throws XtreamError (decode or refused).
QList<Channel> decodeXtreamList(XtreamListKind kind, QByteArray body, const XtreamStreamBase& base);

}  // namespace zuvelo
