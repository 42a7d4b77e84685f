#include "core/logging/redact.h"

#include <QRegularExpression>

#include <array>

namespace zuvelo {
namespace {

struct Rule {
    QRegularExpression pattern;
    QString replacement;
};

const std::array<Rule, 7>& rules()
{
    using RE = QRegularExpression;
    static const std::array<Rule, 7> list{{
        // Xtream stream addresses carry the account in the path: /live/USER/PASS/123.ts
        {RE(R"re((/(?:live|movie|series|timeshift)/)[^/\s?#]+/[^/\s?#]+/)re", RE::CaseInsensitiveOption),
         QStringLiteral("\\1***/***/")},
        // ...or right after the host, the form playlists list and players print: host/USER/PASS/123.ts
        {RE(R"re(\b([a-z][a-z0-9+.\-]*://[^/\s?#"'<>]+/)[^/\s?#"'<>]+/[^/\s?#"'<>]+/(\d+(?:\.[a-z0-9]+)?)(?![\w/\-]))re",
            RE::CaseInsensitiveOption),
         QStringLiteral("\\1***/***/\\2")},
        // ...and panel requests in the query: player_api.php?username=U&password=P
        {RE(R"re(([?&;](?:username|password|user|pass|token|access_token|refresh_token|apikey)=)[^&\s#"']*)re",
            RE::CaseInsensitiveOption),
         QStringLiteral("\\1***")},
        {RE(R"re(\b([a-z][a-z0-9+.\-]*://)[^/\s@:]+:[^/\s@]+@)re", RE::CaseInsensitiveOption),
         QStringLiteral("\\1***:***@")},
        {RE(R"re(\b(Bearer\s+)[A-Za-z0-9._~+/=\-]+)re", RE::CaseInsensitiveOption), QStringLiteral("\\1***")},
        {RE(R"re(("(?:access_token|refresh_token|password|token|apikey|provider_token)"\s*:\s*")[^"]*")re",
            RE::CaseInsensitiveOption),
         QStringLiteral("\\1***\"")},
        // A JWT anywhere else (an anonymous key, a token in an error text).
        {RE(R"re(\beyJ[A-Za-z0-9_\-]+\.[A-Za-z0-9_\-]+\.[A-Za-z0-9_\-]*)re"), QStringLiteral("***")},
    }};
    return list;
}

}  // namespace

QString redact(QStringView text)
{
    QString out = text.toString();
    for (const auto& rule : rules())
        out.replace(rule.pattern, rule.replacement);
    return out;
}

}  // namespace zuvelo
