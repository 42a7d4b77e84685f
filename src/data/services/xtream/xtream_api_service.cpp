/*
 * Turns a playlist address into account data, builds player API requests from it, and fetches and
 * decodes the replies. The list calls go through fetchList, which picks limits and texts by kind,
 * waits in fetchBody for the body and hands the bytes to a worker thread. fetchSeriesInfo shares
 * fetchBody but decodes its answer itself, with a repair step for broken JSON. fetchBody reports
 * time-outs, cancels, bad statuses and cut bodies as XtreamError; fetchAllContent and
 * fetchSeriesInfo catch and log these, while the single-list calls pass them on.
 */
#include "data/services/xtream/xtream_api_service.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/logging/redact.h"
#include "data/services/common/worker_task.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <QUrlQuery>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <limits>

namespace zuvelo {

// What differs between the fetches: their limits and their texts.
struct XtreamApiService::Fetch {
    Duration headLimit;
    std::optional<Duration> bodyLimit;  // none: no separate body limit
    bool headLimitCoversBody = false;   // series info: one limit for everything
    QString statusPrefix;               // "Failed to fetch live streams: "
    QString bodyTimeoutLog;             // "⚠️ Live streams download timed out!"
    QString bodyTimeoutError;           // "Live streams download timed out"
    QString truncatedLog;               // "⚠️ Response truncated! Got "
    // The default means no size limit. It stays the last member because the brace initialisers
    // below fill the struct by position and leave it out.
    qint64 maxBytes = std::numeric_limits<qint64>::max();
};

namespace {

constexpr std::size_t kPadding = 64;  // simdjson reads a little past the end of a document

QNetworkRequest iptvRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", "VLC/3.0.20 LibVLC/3.0.20");
    request.setRawHeader("Accept", "*/*");
    request.setRawHeader("Connection", "keep-alive");
    return request;
}

// The account "p@ss&1" becomes "p@ss%261", so the "&" cannot end the parameter early and the "@"
// stays as typed.
QByteArray queryValue(const QString& text)
{
    // Keeps what a query value may hold as it is; "&", "=", "+", "#", "%" and blanks are encoded.
    return QUrl::toPercentEncoding(text, "!$'()*,;:@/?");
}

const char* actionOf(XtreamListKind kind)
{
    switch (kind) {
    case XtreamListKind::live:
        return "get_live_streams";
    case XtreamListKind::vod:
        return "get_vod_streams";
    case XtreamListKind::series:
        return "get_series";
    }
    return "";
}

// Looks at the outer characters only, so it costs little on a large body but proves nothing about
// the content. fetchList uses it for a warning and decodes the body either way.
bool looksLikeArray(const QByteArray& body)
{
    const QByteArray trimmed = body.trimmed();
    return trimmed.startsWith('[') && trimmed.endsWith(']');
}

// The country summary of a fetched catalogue: how many items carry one, and the five most
// frequent.
void logCountries(const QList<Channel>& items)
{
    QHash<QString, int> counts;
    int with = 0;
    for (const Channel& item : items) {
        if (const auto country = item.country()) {
            ++with;
            ++counts[*country];
        }
    }
    const int without = int(items.size()) - with;
    // An empty list would divide by zero. With 150 of 200 items carrying a country the share is
    // 75.0 and without is 50.
    const double share = items.isEmpty() ? 0.0 : 100.0 * with / double(items.size());
    qCDebug(lcIngest).noquote() << QStringLiteral("🌍 Country inference: %1 with country (%2%), %3 without")
                                       .arg(with)
                                       .arg(share, 0, 'f', 1)
                                       .arg(without);
    if (counts.isEmpty())
        return;
    QList<std::pair<QString, int>> ranked(counts.keyValueBegin(), counts.keyValueEnd());
    // Hash order is arbitrary, so equal counts are ordered by name to keep the log line the same
    // for the same catalogue.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    QStringList top;
    for (qsizetype i = 0; i < std::min<qsizetype>(5, ranked.size()); ++i)
        top << ranked[i].first + u':' + QString::number(ranked[i].second);
    qCDebug(lcIngest).noquote() << "🌍 Top countries:" << top.join(QStringLiteral(", "));
}

}  // namespace

XtreamApiService::XtreamApiService(QNetworkAccessManager* network) : XtreamApiService(network, Timeouts{}) {}

// The initialisers rely on the member order in the header: m_ownNetwork is set before m_network,
// which may point into it. With a given network m_ownNetwork stays null and the caller keeps
// ownership.
XtreamApiService::XtreamApiService(QNetworkAccessManager* network, Timeouts timeouts)
    : m_ownNetwork(network ? nullptr : std::make_unique<QNetworkAccessManager>()),
      m_network(network ? network : m_ownNetwork.get()),
      m_timeouts(timeouts)
{}

// Defined here because the header only forward-declares QNetworkAccessManager, and the unique_ptr
// needs the complete type to delete it.
XtreamApiService::~XtreamApiService() = default;

std::optional<XtreamCodes> XtreamApiService::convertM3uUrlToXtream(const QString& playlistUrl)
{
    const QUrl url(playlistUrl);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        // The address itself is never logged: it usually carries the account.
        qCWarning(lcIngest).noquote()
            << "❌ Error converting M3U URL to Xtream: the playlist address does not parse";
        return std::nullopt;
    }
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    QString server = url.scheme() + QStringLiteral("://") + url.host(QUrl::FullyEncoded);
    if (url.port() != -1 && url.port() != defaultPort)
        server += u':' + QString::number(url.port());

    const QUrlQuery query(url);
    const QString userKey = QStringLiteral("username");
    const QString passwordKey = QStringLiteral("password");
    // Both keys must be present, though their values may be empty. With only one of them the query
    // is ignored and the path is tried.
    if (query.hasQueryItem(userKey) && query.hasQueryItem(passwordKey)) {
        qCDebug(lcIngest).noquote() << "✅ Xtream credentials taken from the query, server" << server;
        return XtreamCodes(server, query.queryItemValue(userKey, QUrl::FullyDecoded),
                           query.queryItemValue(passwordKey, QUrl::FullyDecoded));
    }
    // The path is split while still encoded and each segment decoded afterwards, so an encoded
    // slash stays inside its segment: "/a%2Fb/pw" gives "a/b" and "pw", not three segments.
    QStringList segments;
    for (const QString& segment : url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts))
        segments << QUrl::fromPercentEncoding(segment.toUtf8());
    if (segments.size() >= 2) {
        static const QStringList kPrefixes{QStringLiteral("live"), QStringLiteral("movie"),
                                           QStringLiteral("series"), QStringLiteral("get.php")};
        // A known first segment shifts the account by one and so needs three segments:
        // "/live/U/P/5.ts" reads indexes 1 and 2, "/U/P/5" reads 0 and 1, and "/live/U" yields
        // nothing.
        const bool prefixed = kPrefixes.contains(segments[0].toLower());
        if (!prefixed || segments.size() >= 3) {
            const int at = prefixed ? 1 : 0;
            qCDebug(lcIngest).noquote() << "✅ Xtream credentials taken from the path, server" << server;
            return XtreamCodes(server, segments[at], segments[at + 1]);
        }
    }
    qCWarning(lcIngest).noquote() << "⚠️ Could not extract Xtream credentials from URL (server"
                                  << server + u')';
    return std::nullopt;
}

QUrl XtreamApiService::playerApiUrl(const XtreamCodes& codes, const QString& action, const QString& seriesId)
{
    QByteArray text = codes.serverUrl().toUtf8() +
                      "/player_api.php?username=" + queryValue(codes.username()) +
                      "&password=" + queryValue(codes.password()) + "&action=" + queryValue(action);
    // Tests for null, not empty: the default argument leaves the parameter out, while an empty but
    // non-null id still adds "&series_id=" with no value.
    if (!seriesId.isNull())
        text += "&series_id=" + queryValue(seriesId);
    // The text is already percent-encoded, so it is parsed as such; the escapes made by queryValue
    // must reach the server unchanged.
    return QUrl::fromEncoded(text);
}

// Starts the GET, collects the body through signal handlers while suspended, and sorts out the
// result after finished. fetch is held by reference across the suspension, so the caller must keep
// it alive until the task ends; both callers do so by keeping it in their own coroutine frame and
// awaiting at once. url and cancel are copies owned by this frame.
QCoro::Task<XtreamApiService::Response> XtreamApiService::fetchBody(const Fetch& fetch, QUrl url,
                                                                    CancellationToken cancel)
{
    // Checked before the request is made, so a token that is already cancelled causes no network
    // traffic.
    if (cancel.isCancelled())
        throw XtreamError(XtreamError::Kind::cancelled, QStringLiteral("The download was cancelled"));
    // The reply goes with deleteLater: the coroutine resumes inside its finished signal.
    const auto later = [](QNetworkReply* reply) { reply->deleteLater(); };
    std::unique_ptr<QNetworkReply, decltype(later)> reply(m_network->get(iptvRequest(url)), later);
    QNetworkReply* r = reply.get();
    enum class Stop { none, head, body, tooLarge, cancelled } stop = Stop::none;
    QByteArray body;
    qint64 declared = -1;

    // Context of every connection below, so none outlives this frame. Aborts are queued, so the
    // coroutine never resumes inside a timer's signal.
    QObject guard;
    // The first reason wins. If the body limit fires and a cancel follows before the queued abort
    // has run, stop stays at body and the caller sees a time-out.
    const auto abortFor = [&stop, r](Stop why) {
        if (stop == Stop::none)
            stop = why;
        QMetaObject::invokeMethod(r, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    QTimer headTimer;
    QTimer bodyTimer;
    headTimer.setSingleShot(true);
    bodyTimer.setSingleShot(true);
    QObject::connect(&headTimer, &QTimer::timeout, &guard, [&] { abortFor(Stop::head); });
    QObject::connect(&bodyTimer, &QTimer::timeout, &guard, [&] { abortFor(Stop::body); });
    QObject::connect(cancel.notifier(), &detail::CancellationState::triggered, &guard,
                     [&] { abortFor(Stop::cancelled); });
    // Switches from the head limit to the body limit once the head is in. The signal may come more
    // than once, and declared doubles as the marker that the switch has been made; when one limit
    // covers everything, the head timer simply keeps running.
    QObject::connect(r, &QNetworkReply::metaDataChanged, &guard, [&] {
        if (fetch.headLimitCoversBody || declared >= 0)
            return;
        headTimer.stop();
        if (fetch.bodyLimit)
            bodyTimer.start(*fetch.bodyLimit);
        bool ok = false;
        declared = r->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        // A missing or unreadable length becomes the largest value rather than -1, so the handler
        // still counts as done and the later length check can tell that nothing was announced.
        if (!ok)
            declared = std::numeric_limits<qint64>::max();  // unknown
        else if (declared > fetch.maxBytes)
            abortFor(Stop::tooLarge);
        else
            body.reserve(declared + qsizetype(kPadding));
    });
    QObject::connect(r, &QNetworkReply::readyRead, &guard, [&] {
        body.append(r->readAll());
        // Needed besides the announced length, since a reply may announce none. The collected
        // bytes are released at once instead of being held until the abort has run.
        if (body.size() > fetch.maxBytes) {
            body = QByteArray();
            abortFor(Stop::tooLarge);
        }
    });
    // Started only after every handler is connected, so the limit covers the wait from here to the
    // response head, or to the end of the reply for series info.
    headTimer.start(fetch.headLimit);

    co_await qCoro(r, &QNetworkReply::finished);
    headTimer.stop();
    bodyTimer.stop();
    // Picks up bytes that arrived without a readyRead of their own, so the length comparison below
    // sees the full body.
    if (r->isOpen() && stop == Stop::none)  // an aborted reply is closed
        body.append(r->readAll());

    // The reasons set here come before the reply's own error: an aborted reply also reports an
    // error, which would otherwise turn a time-out or a cancel into a plain network failure.
    switch (stop) {
    case Stop::cancelled:
        throw XtreamError(XtreamError::Kind::cancelled, QStringLiteral("The download was cancelled"));
    case Stop::head:
        throw XtreamError(XtreamError::Kind::timeout, QStringLiteral("The server did not answer in time"));
    case Stop::body:
        qCWarning(lcIngest).noquote() << fetch.bodyTimeoutLog;
        throw XtreamError(XtreamError::Kind::timeout, fetch.bodyTimeoutError);
    case Stop::tooLarge:
        throw XtreamError(
            XtreamError::Kind::decode,
            fetch.statusPrefix +
                QStringLiteral("the reply is larger than the limit of %1 bytes").arg(fetch.maxBytes));
    case Stop::none:
        break;
    }
    // Comes before the reply's error because Qt reports an HTTP failure such as 404 there too, and
    // the caller would lose the status number. fetchSeriesInfo relies on the number being the last
    // word of the text.
    const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != 200)
        throw XtreamError(XtreamError::Kind::status, fetch.statusPrefix + QString::number(status.toInt()));
    // Also ahead of the network error, which a dropped connection may raise as well. With 1000
    // bytes announced and 600 received this reports truncated; with no announced length the check
    // is skipped.
    if (status.isValid() && declared >= 0 && declared != std::numeric_limits<qint64>::max() &&
        body.size() < declared) {
        // A cut body never decodes to the whole list; say so plainly rather than as a JSON error.
        qCWarning(lcIngest).noquote() << fetch.truncatedLog + QString::number(body.size()) +
                                             QStringLiteral(" of ") + QString::number(declared) +
                                             QStringLiteral(" bytes");
        throw XtreamError(
            XtreamError::Kind::truncated,
            fetch.statusPrefix +
                QStringLiteral("the connection closed after %1 of %2 bytes").arg(body.size()).arg(declared));
    }
    if (r->error() != QNetworkReply::NoError)
        throw XtreamError(XtreamError::Kind::network, fetch.statusPrefix + redact(r->errorString()));
    Response response{std::move(body), r->header(QNetworkRequest::ContentTypeHeader).toString().toUtf8()};
    co_return response;
}

QCoro::Task<QList<Channel>> XtreamApiService::fetchList(XtreamListKind kind, XtreamCodes codes,
                                                        CancellationToken cancel)
{
    Fetch fetch;
    switch (kind) {
    case XtreamListKind::live:
        fetch = {m_timeouts.liveHead,
                 m_timeouts.liveBody,
                 false,
                 QStringLiteral("Failed to fetch live streams: "),
                 QStringLiteral("⚠️ Live streams download timed out!"),
                 QStringLiteral("Live streams download timed out"),
                 QStringLiteral("⚠️ Response truncated! Got ")};
        break;
    case XtreamListKind::vod:
        fetch = {m_timeouts.vodHead,
                 m_timeouts.vodBody,
                 false,
                 QStringLiteral("Failed to fetch VOD: "),
                 QStringLiteral("⚠️ VOD download timed out!"),
                 QStringLiteral("VOD download timed out"),
                 QStringLiteral("⚠️ VOD response truncated! Got ")};
        break;
    case XtreamListKind::series:
        fetch = {m_timeouts.seriesHead,
                 m_timeouts.seriesBody,
                 false,
                 QStringLiteral("Failed to fetch series: "),
                 QStringLiteral("⚠️ Series download timed out!"),
                 QStringLiteral("Series download timed out"),
                 QStringLiteral("⚠️ Series response truncated! Got ")};
        break;
    }
    // Set after the switch, because each assignment there replaces the whole struct and puts
    // maxBytes back to its default.
    fetch.maxBytes = m_timeouts.maxListBytes;
    const QUrl url = playerApiUrl(codes, QLatin1StringView(actionOf(kind)));
    const Response response = co_await fetchBody(fetch, url, cancel);
    QByteArray body = response.body;
    if (kind != XtreamListKind::series && !looksLikeArray(body))
        qCWarning(lcIngest).noquote()
            << (kind == XtreamListKind::live ? "⚠️ Response doesn't look like valid JSON array"
                                             : "⚠️ VOD response doesn't look like valid JSON array");
    QElapsedTimer timer;
    timer.start();
    // The job owns all it needs, so nothing on the worker refers to this frame. It is mutable
    // because a const capture could not be moved into the decoder.
    auto job = [kind, body = std::move(body), base = XtreamStreamBase::of(codes)]() mutable {
        return decodeXtreamList(kind, std::move(body), base);
    };
    QList<Channel> channels = co_await runOnWorker(*QThreadPool::globalInstance(), std::move(job));
    // The decode does not watch the token, so a cancel during it takes effect only here, and the
    // finished list is dropped.
    if (cancel.isCancelled())
        throw XtreamError(XtreamError::Kind::cancelled, QStringLiteral("The download was cancelled"));
    switch (kind) {
    case XtreamListKind::live:
        qCDebug(lcIngest).noquote() << "📡 Parsed" << channels.size() << "live streams in" << timer.elapsed()
                                    << "ms";
        break;
    case XtreamListKind::vod:
        qCDebug(lcIngest).noquote() << "🎬 Parsed" << channels.size() << "VOD streams in" << timer.elapsed()
                                    << "ms";
        break;
    case XtreamListKind::series:
        qCDebug(lcIngest).noquote() << "✅ Parsed" << channels.size() << "series from Xtream API in"
                                    << timer.elapsed() << "ms";
        break;
    }
    co_return channels;
}

// This and the next two are plain functions, not coroutines: they move their arguments into
// fetchList, whose frame then holds them for the life of the task.
QCoro::Task<QList<Channel>> XtreamApiService::fetchLiveStreams(XtreamCodes codes, CancellationToken cancel)
{
    return fetchList(XtreamListKind::live, std::move(codes), std::move(cancel));
}

QCoro::Task<QList<Channel>> XtreamApiService::fetchVodStreams(XtreamCodes codes, CancellationToken cancel)
{
    return fetchList(XtreamListKind::vod, std::move(codes), std::move(cancel));
}

QCoro::Task<QList<Channel>> XtreamApiService::fetchSeriesOnly(XtreamCodes codes, CancellationToken cancel)
{
    return fetchList(XtreamListKind::series, std::move(codes), std::move(cancel));
}

// Fetches one kind after the other. An XtreamError is caught inside the loop, so the other kinds
// still run and even three failures give an empty list; any other exception is logged and ends the
// whole call.
QCoro::Task<QList<Channel>> XtreamApiService::fetchAllContent(XtreamCodes codes)
{
    qCDebug(lcIngest) << "📡 Fetching content via Xtream API...";
    QList<Channel> all;
    try {
        for (const XtreamListKind kind :
             {XtreamListKind::live, XtreamListKind::vod, XtreamListKind::series}) {
            static const QHash<XtreamListKind, std::pair<const char*, const char*>> kTexts{
                {XtreamListKind::live, {"live streams", "⚠️ Failed to fetch live streams: "}},
                {XtreamListKind::vod, {"VOD streams", "⚠️ Failed to fetch VOD: "}},
                {XtreamListKind::series, {"series", "⚠️ Failed to fetch series: "}},
            };
            // Indexing a const QHash returns a copy, and the const reference keeps that copy alive
            // for the rest of the iteration.
            const auto& [noun, failure] = kTexts[kind];
            try {
                const CancellationToken never;
                const QList<Channel> items = co_await fetchList(kind, codes, never);
                all.append(items);
                qCDebug(lcIngest).noquote() << "✅ Fetched" << items.size() << QLatin1StringView(noun);
            } catch (const XtreamError& e) {
                qCWarning(lcIngest).noquote() << QString::fromUtf8(failure) + errorText(e);
            }
        }
        qCDebug(lcIngest).noquote() << "📊 Total Xtream content:" << all.size() << "items";
        logCountries(all);
    } catch (const std::exception& e) {
        qCWarning(lcIngest).noquote() << "❌ Error fetching Xtream content:" << errorText(e);
        throw;
    }
    co_return all;
}

namespace {

// The answer's text by its character set: the declared one, strict UTF-8 for a JSON media type
// without one, Latin-1 for anything else. None when the bytes do not decode.
std::optional<QString> decodeText(const QByteArray& body, const QByteArray& contentType)
{
    QByteArray charset;
    for (const QByteArray& part : contentType.split(';')) {
        // The name is matched without regard to case and the quotes are removed, so a part like '
        // Charset="utf-8"' yields "utf-8"; 8 is the length of "charset=". When several are given,
        // the last one counts.
        const QByteArray item = part.trimmed();
        if (item.toLower().startsWith("charset="))
            charset = item.mid(8).trimmed().replace('"', "");
    }
    if (charset.isEmpty())
        charset = contentType.toLower().contains("json") ? QByteArray("UTF-8") : QByteArray("ISO-8859-1");
    QStringDecoder decoder(charset.constData(), QStringDecoder::Flag::Stateless);
    // An unknown character set name gives an invalid decoder, which counts as undecodable.
    if (!decoder.isValid())
        return std::nullopt;
    // The type must be QString: decode returns a proxy that converts only on assignment, so with
    // auto the error check below would run before any decoding.
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

}  // namespace

QCoro::Task<std::optional<QJsonObject>> XtreamApiService::fetchSeriesInfo(XtreamCodes codes, QString seriesId)
{
    qCDebug(lcIngest).noquote() << "📡 Fetching series info for ID:" << seriesId;
    std::optional<QJsonObject> answer;
    try {
        const Fetch fetch{m_timeouts.seriesInfo,
                          std::nullopt,
                          true,
                          QStringLiteral("Failed to fetch series info: "),
                          {},
                          {},
                          QStringLiteral("⚠️ Series info truncated! Got ")};
        const QUrl url = playerApiUrl(codes, QStringLiteral("get_series_info"), seriesId);
        const CancellationToken never;
        const Response response = co_await fetchBody(fetch, url, never);
        const auto text = decodeText(response.body, response.contentType);
        if (!text)
            throw XtreamError(XtreamError::Kind::decode,
                              QStringLiteral("The series info is not in its character set"));
        QJsonParseError error;
        // QJsonDocument reads UTF-8 only, so the text is encoded again whatever character set it
        // arrived in.
        QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
        if (error.error != QJsonParseError::NoError) {
            qCWarning(lcIngest).noquote()
                << "⚠️ Initial JSON decode failed for series_info:" << error.errorString();
            qCDebug(lcIngest) << "🔧 Attempting JSON repair...";
            // Runs only after the strict parse has failed, so valid answers are never altered. The
            // same error object is reused and then describes the repaired text.
            document = QJsonDocument::fromJson(repairXtreamJson(text->toUtf8()), &error);
            if (error.error != QJsonParseError::NoError) {
                qCWarning(lcIngest).noquote() << "❌ JSON repair also failed:" << error.errorString();
                throw XtreamError(XtreamError::Kind::decode,
                                  QStringLiteral("The series info is not valid JSON"));
            }
            qCDebug(lcIngest) << "✅ JSON repair successful for series_info!";
        }
        if (!document.isObject())
            throw XtreamError(XtreamError::Kind::decode,
                              QStringLiteral("The series info is not a JSON object"));
        const QJsonObject object = document.object();
        const QJsonValue episodes = object.value(QLatin1StringView("episodes"));
        // Used for the log only; episodes that are missing or not an object count as 0 seasons and
        // do not fail the call.
        const qsizetype seasons = episodes.isObject() ? episodes.toObject().size() : 0;
        qCDebug(lcIngest).noquote() << "✅ Fetched series info with" << seasons << "seasons";
        answer = object;
    } catch (const XtreamError& e) {
        // Takes the last word of the text, so "Failed to fetch series info: 404" logs just "404"
        // after the message instead of repeating the prefix.
        if (e.kind() == XtreamError::Kind::status)
            qCWarning(lcIngest).noquote()
                << "❌ Failed to fetch series info:" << QString::fromUtf8(e.what()).section(u' ', -1);
        else
            qCWarning(lcIngest).noquote() << "❌ Error fetching series info:" << errorText(e);
        answer.reset();
    } catch (const std::exception& e) {
        qCWarning(lcIngest).noquote() << "❌ Error fetching series info:" << errorText(e);
        answer.reset();
    }
    co_return answer;
}

}  // namespace zuvelo
