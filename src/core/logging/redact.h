#pragma once

#include <QString>
#include <QStringView>

namespace zuvelo {

// Masks secrets in a text that may carry a URL or a token, before it is logged or shown:
// Xtream user names and passwords in stream paths (/live/, /movie/, /series/ and the other
// panel path kinds, or host/USER/PASS/<stream id> with no kind) and in username/password query
// parameters, user:password in a URL's
// authority, bearer, access and refresh tokens, and anything shaped like a JWT.
// Texts without such parts come back unchanged.
QString redact(QStringView text);

}  // namespace zuvelo
