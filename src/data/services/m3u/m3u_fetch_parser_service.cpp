/*
 * Fetches a playlist over the network and turns its text into Channel records. The coroutine
 * awaits the response, decodes a body that came with status 200 and hands the text to the static
 * parser, which also works alone on text already in memory. The parser makes one pass over the
 * lines and holds at most one header, which the next URL line turns into a record. Another status
 * or a std::exception is logged and leaves the list empty.
 */
#include "data/services/m3u/m3u_fetch_parser_service.h"

#include "core/logging/log.h"
#include "data/datasources/remote/m3u_parser_service.h"

#include <QNetworkAccessManager>
#include <QRegularExpression>

namespace zuvelo {

namespace {

// An attribute that is present but empty gives an empty string, not nullopt, so a header with
// group-title="" keeps an empty group instead of falling back to "General".
std::optional<QString> firstAttribute(QStringView header, const QRegularExpression& pattern)
{
    const QRegularExpressionMatch match = pattern.match(header);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

// The name goes into the pattern unescaped, so it must hold no characters special to a regular
// expression.
QRegularExpression attributePattern(const char* name)
{
    return QRegularExpression(QStringLiteral(R"re(%1="([^"]*)")re").arg(QLatin1String(name)),
                              QRegularExpression::CaseInsensitiveOption);
}

}  // namespace

M3UFetchParserService::M3UFetchParserService(QNetworkAccessManager* network, StreamTimeouts timeouts)
    : m_network(network),
      m_timeouts(timeouts)
{}

QCoro::Task<QList<Channel>> M3UFetchParserService::fetchAndParseM3U(QString url) const
{
    QList<Channel> channels;
    // Declared outside the try block so that a client made here outlives the awaited fetch, which
    // uses it by reference.
    std::unique_ptr<QNetworkAccessManager> own;
    QNetworkAccessManager* network = m_network;
    if (!network) {
        own = std::make_unique<QNetworkAccessManager>();
        network = own.get();
    }
    try {
        const FetchedBody fetched = co_await StreamedDownload::fetch(*network, QUrl(url), m_timeouts);
        if (fetched.status == 200)
            channels = parseM3UContent(M3UParserService::decodeBody(fetched.body, fetched.contentType));
        else
            qCWarning(lcIngest).noquote() << "❌ Failed to fetch M3U:" << fetched.status;
    } catch (const std::exception& e) {
        qCWarning(lcIngest).noquote() << "❌ Error fetching M3U:" << e.what();
    }
    co_return channels;
}

QList<Channel> M3UFetchParserService::parseM3UContent(QStringView content)
{
    static const QRegularExpression logoPattern = attributePattern("tvg-logo");
    static const QRegularExpression groupPattern = attributePattern("group-title");
    static const QRegularExpression countryPattern = attributePattern("tvg-country");
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));

    struct Pending {
        QString name;
        std::optional<QString> logo, group, country;
    };
    std::optional<Pending> pending;
    QList<Channel> channels;
    for (QStringView raw : content.split(lineBreak)) {
        const QStringView line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(u"#EXTINF")) {
            // Taking the last comma keeps commas inside attribute values out of the name:
            // group-title="A,B",News gives "News". The line is already trimmed, so a comma
            // followed only by spaces counts as its last character.
            const qsizetype comma = line.lastIndexOf(u',');
            Pending header;
            header.name = (comma < 0 || comma == line.size() - 1)
                              ? QStringLiteral("Unknown Channel")
                              : line.sliced(comma + 1).trimmed().toString();
            header.logo = firstAttribute(line, logoPattern);
            header.group = firstAttribute(line, groupPattern);
            header.country = firstAttribute(line, countryPattern);
            // A second header before any URL replaces the first, which then yields no record.
            pending = std::move(header);
            continue;
        }
        // Other "#" lines leave the pending header in place, while a URL with no header before it
        // is dropped.
        if (line.startsWith(u'#') || !pending)
            continue;
        ChannelFields fields;
        // Numbered by the records made so far, so ids are unique within one list but repeat from
        // one playlist to the next.
        fields.id = QStringLiteral("demo_%1").arg(channels.size());
        fields.name = pending->name;
        fields.url = line.toString();
        fields.logo = pending->logo.value_or(QString());
        fields.group = pending->group.value_or(QStringLiteral("General"));
        fields.country = pending->country;
        channels.append(Channel(fields));
        pending.reset();
    }
    return channels;
}

}  // namespace zuvelo
