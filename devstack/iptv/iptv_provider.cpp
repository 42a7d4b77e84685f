/*
 * Answers HTTP requests as a set of IPTV panels would: account and list queries, M3U playlists,
 * and live, film and episode streams. A Provider builds its panels once, each pairing an account
 * with a shared generated catalogue, and the route handlers keep it alive through a shared
 * pointer. A panel request is matched to a panel by user and password, and that account's scenario
 * then decides whether the answer is normal, slowed, damaged or cut short. Generated bodies go out
 * through BodyStreamer, while media comes from a few clip files read on first use. Handlers may
 * run on several threads, so the state they change sits behind one mutex.
 */
#include "body_streamer.h"
#include "catalogue_writer.h"
#include "iptv_routes.h"
#include "live_clip.h"
#include "ranged_reply.h"

#include "core/config/build_settings.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QMutex>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>
#include <map>
#include <memory>

namespace zuvelo::devstack {
namespace {

using Status = QHttpServerResponder::StatusCode;

constexpr char kJson[] = "application/json";
constexpr char kM3u[] = "audio/x-mpegurl";
constexpr char kHls[] = "application/vnd.apple.mpegurl";
constexpr char kTs[] = "video/mp2t";
// Segments a live HLS playlist lists; players start three from its end.
constexpr qint64 kHlsWindow = 5;
// Milliseconds between two sends of a live stream, which makes 25 ticks per second.
constexpr int kLiveTickMs = 40;

// A live channel's body: the clip's repetitions, one after the other, without end.
class LiveSource : public ChunkSource {
public:
    explicit LiveSource(std::shared_ptr<const LiveClip> clip) : m_clip(std::move(clip)) {}
    bool fill(QByteArray& out, qsizetype want) override
    {
        // Counts from what `out` already holds, since the contract is to append. Whole repetitions
        // are added, so a call may deliver more than `want`: with 300 kB repetitions and a want of
        // 64 kB, one call appends 300 kB.
        const qsizetype target = out.size() + want;
        while (out.size() < target)
            out += m_clip->repetition(m_next++);
        // The body has no end, so the answer stays true and the stream stops only when the
        // connection does.
        return true;
    }

private:
    // Shared ownership keeps the clip's bytes alive for as long as a connection is still streaming
    // them.
    std::shared_ptr<const LiveClip> m_clip;
    // Number of the repetition to send next. Each connection has its own source and so begins at
    // repetition 0, whereas HLS clients join at the position the provider's clock gives.
    qint64 m_next = 0;
};

// Ties a scenario to the settings that hold its account and to the name of its public playlist.
struct ScenarioInfo {
    IptvScenario scenario;
    // Carries its own trailing underscore, because the lookup joins the parts without a separator:
    // "XTREAM_" + "LARGE_" + "USER" gives XTREAM_LARGE_USER.
    const char* settingsKey;  // XTREAM_<key>_USER / XTREAM_<key>_PASSWORD; empty: XTREAM_USER
    const char* fileName;     // /playlists/<fileName>.m3u
};

// The order here is the order in which accounts read from settings are listed, and so the order in
// which panels are searched.
constexpr ScenarioInfo kScenarios[] = {
    {IptvScenario::Small, "", "small"},          {IptvScenario::Large, "LARGE_", "large"},
    {IptvScenario::M3uOnly, "M3U_", "m3u-only"}, {IptvScenario::Slow, "SLOW_", "slow"},
    {IptvScenario::Broken, "BROKEN_", "broken"}, {IptvScenario::Interrupted, "INTERRUPTED_", "interrupted"},
};

// One account with its catalogue and the addresses its playlists carry.
struct Panel {
    IptvAccount account;
    // Panels with the same item count point at the same object, so it is const and nothing may be
    // changed for one account alone.
    std::shared_ptr<const Catalogue> catalogue;
    CatalogueAddresses addresses;
};

// Holds the panels and the state gathered while serving. The handlers are const and may run
// concurrently: options, panels and the clock are fixed after construction and read without a
// lock, while the mutable members need m_mutex.
class Provider {
public:
    explicit Provider(const IptvProviderOptions& options) : m_options(options)
    {
        // Started here so that all channels share one time origin; newestSegment() reads it on
        // every HLS request.
        m_liveClock.start();
        // The environment is consulted only when the caller passed no accounts; explicit accounts
        // replace it entirely rather than being merged with it.
        if (m_options.accounts.isEmpty()) {
            QHash<QString, QString> env;
            const auto system = QProcessEnvironment::systemEnvironment();
            for (const QString& key : system.keys())
                env.insert(key, system.value(key));
            m_options.accounts = iptvAccountsFromSettings(env);
        }
        const QByteArray imageBase = m_options.imageBaseUrl.isEmpty() ? QByteArray(settings::kTmdbImageBase)
                                                                      : m_options.imageBaseUrl.toUtf8();
        // Keyed by item count, not by scenario, so a large count equal to the small one would
        // share a catalogue too. The map is gone after construction and the panels keep the
        // catalogues alive.
        std::map<qint64, std::shared_ptr<const Catalogue>> bySize;  // the small scenarios share one
        for (const IptvAccount& account : m_options.accounts) {
            const qint64 items =
                account.scenario == IptvScenario::Large ? m_options.largeItems : m_options.smallItems;
            // Looking up a new size inserts a null pointer, and the reference lets the next lines
            // fill that same slot for later accounts.
            auto& catalogue = bySize[items];
            if (!catalogue)
                catalogue = std::make_shared<const Catalogue>(items, m_options.seed);
            // The aggregate leaves liveExtension out, so it keeps its default "ts"; getPhp()
            // overrides it per request.
            m_panels.push_back({account,
                                catalogue,
                                {m_options.publicBaseUrl.toUtf8(), imageBase, account.user.toUtf8(),
                                 account.password.toUtf8()}});
        }
    }

    // Takes the provider's own shared pointer so that each handler holds a reference. A bare
    // `this` would dangle once the caller let go of the provider, as the handlers outlive this
    // call.
    void registerRoutes(QHttpServer& server, const std::shared_ptr<Provider>& self)
    {
        server.route(QStringLiteral("/player_api.php"),
                     [self](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                         self->playerApi(request, std::move(responder));
                     });
        server.route(QStringLiteral("/get.php"),
                     [self](const QHttpServerRequest& request, QHttpServerResponder&& r) {
                         self->getPhp(request, std::move(r));
                     });
        server.route(
            QStringLiteral("/playlists/<arg>"),
            [self](const QString& file, const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                self->playlistFile(file, request, std::move(responder));
            });
        // Serves the segments named in livePlaylist(). A playlist fetched from /live/u/p/7.m3u8
        // lists "7/4.ts", which a player resolves to /live/u/p/7/4.ts, one path part more than the
        // stream routes below take.
        server.route(QStringLiteral("/live/<arg>/<arg>/<arg>/<arg>"),
                     [self](const QString& user, const QString& password, const QString& id,
                            const QString& segment, const QHttpServerRequest&,
                            QHttpServerResponder&& responder) {
                         self->liveSegment(user, password, id, segment, std::move(responder));
                     });
        // The free guest catalogue's streams need no account.
        server.route(QStringLiteral("/free/<arg>"), [self](const QString& file, const QHttpServerRequest& request,
                                                          QHttpServerResponder&& responder) {
            self->freeStream(file, request, std::move(responder));
        });
        for (const char* kind : {"live", "movie", "series"}) {
            const QString path = QStringLiteral("/%1/<arg>/<arg>/<arg>").arg(QLatin1String(kind));
            // The kind is captured as a QByteArray of its own, so that stream() can compare it by
            // content and use it to form the clip's file name.
            server.route(path, [self, kind = QByteArray(kind)](
                                   const QString& user, const QString& password, const QString& file,
                                   const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                self->stream(kind, user, password, file, request, std::move(responder));
            });
        }
    }

private:
    // Returns the first panel whose user and password both match exactly, or null. The pointer
    // stays valid for the provider's lifetime because m_panels is not changed after construction.
    const Panel* panel(const QString& user, const QString& password) const
    {
        for (const Panel& p : m_panels)
            if (p.account.user == user && p.account.password == password)
                return &p;
        return nullptr;
    }

    const Panel* panel(const QUrlQuery& query) const
    {
        // Fully decoded, so that percent-encoded characters in a query compare equal to the plain
        // text of the account.
        return panel(query.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded),
                     query.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded));
    }

    // Sends a generated body as the account's scenario sends every body.
    void send(const Panel& p, QHttpServerResponder&& responder, const QByteArray& contentType,
              std::unique_ptr<ChunkSource> source) const
    {
        BodyPace pace;
        // Only the slow scenario sets a pace, trickleBytes every trickleIntervalMs; the others use
        // the default BodyPace.
        if (p.account.scenario == IptvScenario::Slow) {
            pace.bytesPerTick = m_options.trickleBytes;
            pace.intervalMs = m_options.trickleIntervalMs;
        }
        BodyStreamer::start(std::move(responder), contentType, std::move(source), pace);
    }

    // A body that announces its full length but stops at 60 %, then the connection closes.
    static void sendTruncated(QHttpServerResponder&& responder, const QByteArray& contentType,
                              ChunkSource& source)
    {
        // The total length must be known before the first byte is sent, so the source is drained
        // here. This also means `source` is not needed after the call, which lets callers pass a
        // temporary.
        QByteArray body = readAll(source);
        BodyPace pace;
        pace.declaredLength = body.size();
        // A body of 1,000 bytes is announced as 1,000 and cut after 600. Both numbers must be
        // taken before the body is moved away in the next statement.
        pace.cutAfter = body.size() * 6 / 10;
        BodyStreamer::start(std::move(responder), contentType, makeFixedSource(std::move(body)), pace);
    }

    void playerApi(const QHttpServerRequest& request, QHttpServerResponder&& responder) const
    {
        const QUrlQuery query(request.url());
        const Panel* p = panel(query);
        if (!p) {
            // Most panels refuse with a 200 and auth 0 rather than a 401.
            responder.write(QByteArray(R"({"user_info":{"auth":0}})"), kJson);
            return;
        }
        // Such an account exists but has no player API; its credentials still work for get.php and
        // the streams.
        if (p->account.scenario == IptvScenario::M3uOnly) {
            responder.write(QByteArray(), "text/plain", Status::NotFound);
            return;
        }
        const QString action = query.queryItemValue(QStringLiteral("action"));
        // Stays empty without the parameter, which lists every category. Text that is not a number
        // becomes 0 and filters by category 0.
        std::optional<int> category;
        if (query.hasQueryItem(QStringLiteral("category_id")))
            category = query.queryItemValue(QStringLiteral("category_id")).toInt();
        // Makes the source on demand, so the branches that answer otherwise build no list. It
        // captures by reference and must not outlive this call.
        const auto list = [&](XtreamList kind) {
            return makeXtreamListSource(p->catalogue, kind, p->addresses, category);
        };

        // The order of the branches matters: the scenario-specific ones must come before the
        // general table, which would otherwise answer the same actions normally.
        if (action.isEmpty()) {
            send(*p, std::move(responder), kJson, makeFixedSource(accountReply(*p)));
        } else if (action == QLatin1String("get_series_info")) {
            seriesInfo(*p, query, std::move(responder));
        } else if (p->account.scenario == IptvScenario::Broken &&
                   action == QLatin1String("get_live_streams")) {
            // Damage is done by text replacement across the body, so the list is read whole
            // instead of being streamed.
            auto source = list(XtreamList::LiveStreams);
            responder.write(garble(readAll(*source)), kJson);
        } else if (p->account.scenario == IptvScenario::Broken &&
                   action == QLatin1String("get_vod_streams")) {
            // The broken account's film list is cut on every request, unlike the interrupted
            // account's below.
            sendTruncated(std::move(responder), kJson, *list(XtreamList::VodStreams));
        } else if (p->account.scenario == IptvScenario::Interrupted &&
                   action == QLatin1String("get_vod_streams") && firstListOf(p->account.user)) {
            // firstListOf() stands last in the condition because calling it uses up the single
            // interruption. Requests for other lists therefore leave it unspent, and the second
            // film request gets the full list.
            sendTruncated(std::move(responder), kJson, *list(XtreamList::VodStreams));
        } else if (p->account.scenario == IptvScenario::Broken && action == QLatin1String("get_series")) {
            // Sent with the responder's default success status although the text speaks of a 502,
            // so a client can notice only from the content type or the body.
            responder.write(QByteArray("<html><head><title>502 Bad Gateway</title></head><body><h1>502 Bad "
                                       "Gateway</h1><hr><center>nginx</center></body></html>\n"),
                            "text/html");
        } else {
            static const std::map<QString, XtreamList> kLists{
                {QStringLiteral("get_live_categories"), XtreamList::LiveCategories},
                {QStringLiteral("get_live_streams"), XtreamList::LiveStreams},
                {QStringLiteral("get_vod_categories"), XtreamList::VodCategories},
                {QStringLiteral("get_vod_streams"), XtreamList::VodStreams},
                {QStringLiteral("get_series_categories"), XtreamList::SeriesCategories},
                {QStringLiteral("get_series"), XtreamList::Series},
            };
            // An unknown action gets an empty array instead of an error status.
            const auto it = kLists.find(action);
            if (it == kLists.end())
                send(*p, std::move(responder), kJson, makeFixedSource("[]"));
            else
                send(*p, std::move(responder), kJson, list(it->second));
        }
    }

    // Whether this is the account's first list: true once only.
    bool firstListOf(const QString& user) const
    {
        // Check and insert happen under one lock, so of two simultaneous first requests exactly
        // one is told true. The mark is kept by user name for the provider's lifetime.
        const QMutexLocker lock(&m_mutex);
        if (m_interrupted.contains(user))
            return false;
        m_interrupted.insert(user);
        return true;
    }

    void seriesInfo(const Panel& p, const QUrlQuery& query, QHttpServerResponder&& responder) const
    {
        if (p.account.scenario == IptvScenario::Broken) {
            // Empty collections that change type, as some panels send them.
            responder.write(QByteArray(R"({"seasons":{},"info":[],"episodes":[]})"), kJson);
            return;
        }
        bool ok = false;
        // A missing or non-numeric series_id leaves `ok` false, which skips the lookup and ends in
        // the same empty array as an unknown id.
        const qint64 id = query.queryItemValue(QStringLiteral("series_id")).toLongLong(&ok);
        const auto series = ok ? p.catalogue->findSeries(id) : std::nullopt;
        // Panels answer an empty array for an id they do not know.
        QByteArray body = series ? xtreamSeriesInfo(*p.catalogue, *series, p.addresses) : QByteArray("[]");
        send(p, std::move(responder), kJson, makeFixedSource(std::move(body)));
    }

    QByteArray accountReply(const Panel& p) const
    {
        // The server's host, port and scheme are taken from the public address rather than from
        // the request. An address without a port reports 80.
        const QUrl base(m_options.publicBaseUrl);
        // Read once, so that timestamp_now and time_now describe the same second.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QByteArray out = R"({"user_info":{"username":)" + jsonText(p.account.user) + R"(,"password":)" +
                         jsonText(p.account.password) +
                         R"(,"message":"","auth":1,"status":"Active","exp_date":"1893456000","is_trial":"0",)"
                         R"("active_cons":"0","created_at":"1700000000","max_connections":"1",)"
                         R"("allowed_output_formats":["m3u8","ts"]},"server_info":{"url":)" +
                         jsonText(base.host()) + R"(,"port":")" + QByteArray::number(base.port(80)) +
                         R"(","https_port":"443","server_protocol":")" + base.scheme().toUtf8() +
                         R"(","rtmp_port":"1935","timezone":"UTC","timestamp_now":)" +
                         QByteArray::number(now.toSecsSinceEpoch()) + R"(,"time_now":")" +
                         now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8() + "\"}}";
        return out;
    }

    static QByteArray jsonText(const QString& text)
    {
        // Backslashes must be doubled before quotes are escaped; the other way round would double
        // the backslashes just added. The text a"b becomes "a\"b" with its enclosing quotes.
        return '"' + text.toUtf8().replace('\\', "\\\\").replace('"', "\\\"") + '"';
    }

    // A list that a strict decoder rejects and the usual textual repairs accept: a colon missing
    // between a key and its text, and trailing commas.
    static QByteArray garble(QByteArray json)
    {
        // Relies on the exact spelling of the generated rows, without spaces and with
        // tv_archive_duration as the last key. A change in the list writer's format would silently
        // turn this into a plain copy.
        json.replace(R"("stream_type":"live")", R"("stream_type""live")");
        json.replace(R"("tv_archive_duration":0})", R"("tv_archive_duration":0,})");
        return json;
    }

    void getPhp(const QHttpServerRequest& request, QHttpServerResponder&& responder) const
    {
        const QUrlQuery query(request.url());
        const Panel* p = panel(query);
        if (!p) {
            responder.write(Status::Unauthorized);
            return;
        }
        // A copy, so that one request's choice of format does not leak into the panel shared by
        // all requests. Values of `output` other than m3u8 keep the default extension.
        CatalogueAddresses addresses = p->addresses;
        if (query.queryItemValue(QStringLiteral("output")) == QLatin1String("m3u8"))
            addresses.liveExtension = "m3u8";
        playlist(*p, addresses, request, std::move(responder));
    }

    void playlistFile(const QString& file, const QHttpServerRequest& request,
                      QHttpServerResponder&& responder) const
    {
        // The file name alone selects the scenario and no credentials are asked for; the first
        // panel of that scenario answers. A known name without a configured account ends in the
        // same 404 as an unknown one.
        for (const ScenarioInfo& info : kScenarios) {
            if (file != QLatin1String(info.fileName) + QLatin1String(".m3u"))
                continue;
            for (const Panel& p : m_panels)
                if (p.account.scenario == info.scenario)
                    return playlist(p, p.addresses, request, std::move(responder));
        }
        responder.write(Status::NotFound);
    }

    void playlist(const Panel& p, const CatalogueAddresses& addresses, const QHttpServerRequest& request,
                  QHttpServerResponder&& responder) const
    {
        auto source = makeM3uSource(p.catalogue, addresses);
        // Tested before the range, so a client trying to resume a broken playlist gets the
        // truncated body from the start again.
        if (p.account.scenario == IptvScenario::Broken)
            sendTruncated(std::move(responder), kM3u, *source);
        else if (!request.value("Range").isEmpty())  // a resumed download: the part asked for, whole
            writeRanged(std::move(responder), request, readAll(*source), kM3u);
        else
            send(p, std::move(responder), kM3u, std::move(source));
    }

    void stream(const QByteArray& kind, const QString& user, const QString& password, const QString& file,
                const QHttpServerRequest& request, QHttpServerResponder&& responder) const
    {
        const Panel* p = panel(user, password);
        if (!p) {
            responder.write(Status::Unauthorized);
            return;
        }
        // At most twelve digits, so the conversion to a 64-bit number below cannot overflow.
        static const QRegularExpression name(QStringLiteral("^(\\d{1,12})\\.(ts|m3u8|mp4|mkv)$"));
        const auto match = name.match(file);
        const QString extension = match.captured(2);
        // Without a match the captures are empty; the short circuit keeps them from being looked
        // up as an id.
        const bool known = match.hasMatch() && knownStream(*p, kind, match.captured(1).toLongLong());
        const bool fits = kind == "live"
                              ? (extension == QLatin1String("ts") || extension == QLatin1String("m3u8"))
                              : (extension == QLatin1String("mp4") || extension == QLatin1String("mkv"));
        if (!known || !fits) {
            responder.write(Status::NotFound);
            return;
        }
        // The name is built from the kind and the checked extension only, so all films share one
        // clip per format: kind "movie" with "mkv" opens movie.mkv in the media directory.
        const QString clipPath =
            QDir(m_options.mediaDir).filePath(QString::fromLatin1(kind) + u'.' + extension);
        // Live channels are generated from live.ts through liveClip() and do not use the path
        // above.
        if (kind == "live")
            return extension == QLatin1String("m3u8") ? livePlaylist(match.captured(1), std::move(responder))
                                                      : liveStream(std::move(responder));
        serveClip(clipPath, extension, request, std::move(responder));
    }

    // A guest channel ("<name>.ts") plays like a panel's live channel, a guest film or episode
    // ("<name>.mp4") is the movie clip.
    void freeStream(const QString& file, const QHttpServerRequest& request, QHttpServerResponder&& responder) const
    {
        // The name is checked for its form only and not looked up, so any name that fits plays. It
        // takes no part in the path of the file that is opened.
        static const QRegularExpression name(QStringLiteral("^[a-z0-9-]{1,40}\\.(ts|mp4)$"));
        const auto match = name.match(file);
        if (!match.hasMatch()) {
            responder.write(Status::NotFound);
            return;
        }
        if (match.captured(1) == QLatin1String("ts"))
            return liveStream(std::move(responder));
        serveClip(QDir(m_options.mediaDir).filePath(QStringLiteral("movie.mp4")), QStringLiteral("mp4"), request,
                  std::move(responder));
    }

    std::shared_ptr<const LiveClip> liveClip() const
    {
        const QMutexLocker lock(&m_mutex);
        if (!m_liveClip) {
            // clipLocked() and not clip(), since the lock is already held and a QMutex is not
            // recursive: clip() would block forever.
            const QByteArray* clip = clipLocked(QDir(m_options.mediaDir).filePath(QStringLiteral("live.ts")));
            if (!clip)
                return nullptr;
            // Built once and shared by all channels and connections. A failed read is not
            // remembered, so clips put in place later are found on the next request.
            m_liveClip = std::make_shared<const LiveClip>(*clip);
        }
        return m_liveClip;
    }

    static void refuseMissingClips(QHttpServerResponder&& responder)
    {
        responder.write(QByteArray("media clips missing: run scripts/make-media\n"), "text/plain",
                        Status::ServiceUnavailable);
    }

    // The channel as a real panel sends it: a burst for the player's buffer, then real time.
    void liveStream(QHttpServerResponder&& responder) const
    {
        const auto clip = liveClip();
        if (!clip)
            return refuseMissingClips(std::move(responder));
        BodyPace pace;
        pace.intervalMs = kLiveTickMs;
        // Bytes per second of wall time, from the clip's length in 90 kHz ticks. A clip of 500,000
        // bytes lasting 900,000 ticks (10 s) gives 50,000 at speed 1 and 100,000 at speed 2. The
        // lower bound of 1 keeps a tiny speed from rounding to zero.
        pace.bytesPerSecond = std::max<qint64>(
            1, qint64(double(clip->size()) * 90'000 / clip->period90k() * m_options.liveSpeed));
        // One second's worth at the chosen speed, 50,000 bytes in the example above.
        pace.burstBytes = pace.bytesPerSecond;
        BodyStreamer::start(std::move(responder), kTs, std::make_unique<LiveSource>(clip), pace);
    }

    // The newest segment published by now: one repetition of the clip per clip length of wall time.
    qint64 newestSegment(const LiveClip& clip) const
    {
        // Elapsed milliseconds times 90 are 90 kHz ticks, the unit of period90k(), and the speed
        // factor makes channel time run faster or slower than the clock.
        const double played = double(m_liveClock.elapsed()) * 90 * m_options.liveSpeed;
        // Starts at 4 so that a full window, segments 0 to 4, exists at the first request. With a
        // 10 s clip at speed 1, after 25 s two whole periods have passed and the newest is 6.
        return kHlsWindow - 1 + qint64(played / double(clip.period90k()));
    }

    void livePlaylist(const QString& id, QHttpServerResponder&& responder) const
    {
        const auto clip = liveClip();
        if (!clip)
            return refuseMissingClips(std::move(responder));
        const double seconds = double(clip->period90k()) / 90'000;
        const qint64 newest = newestSegment(*clip);
        // The target duration is a whole number of seconds and must not be below a segment's
        // length, hence rounding up: 9.6 s becomes 10. The media sequence must be the number of
        // the first segment listed, or players lose their place between reloads. No end marker is
        // written, which tells players to keep reloading.
        QByteArray body = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" +
                          QByteArray::number(qint64(std::ceil(seconds))) +
                          "\n#EXT-X-MEDIA-SEQUENCE:" + QByteArray::number(newest - kHlsWindow + 1) + '\n';
        // With newest 6 this lists segments 2 to 6. The entries are relative to the playlist's own
        // address, so the credentials in that path carry over to the segment requests.
        for (qint64 sequence = newest - kHlsWindow + 1; sequence <= newest; ++sequence)
            body += "#EXTINF:" + QByteArray::number(seconds, 'f', 3) + ",\n" + id.toUtf8() + '/' +
                    QByteArray::number(sequence) + ".ts\n";
        responder.write(body, kHls, Status::Ok);
    }

    void liveSegment(const QString& user, const QString& password, const QString& id, const QString& segment,
                     QHttpServerResponder&& responder) const
    {
        const Panel* p = panel(user, password);
        if (!p) {
            responder.write(Status::Unauthorized);
            return;
        }
        static const QRegularExpression number(QStringLiteral("^\\d{1,12}$"));
        static const QRegularExpression name(QStringLiteral("^(\\d{1,15})\\.ts$"));
        const auto match = name.match(segment);
        // The order guards the conversion: `id` is turned into a number only once it is known to
        // be one to twelve digits.
        if (!number.match(id).hasMatch() || !knownStream(*p, "live", id.toLongLong()) || !match.hasMatch()) {
            responder.write(Status::NotFound);
            return;
        }
        const auto clip = liveClip();
        if (!clip)
            return refuseMissingClips(std::move(responder));
        // Segments not yet published are unknown, as on a real server.
        const qint64 sequence = match.captured(1).toLongLong();
        // Only the upper end is checked. Segments that have left the playlist's window are still
        // answered, so a player that lags behind can go on.
        if (sequence > newestSegment(*clip)) {
            responder.write(Status::NotFound);
            return;
        }
        // The sequence number goes straight to the clip as the repetition number, so a given
        // segment has the same content for every client and channel.
        responder.write(clip->repetition(sequence), kTs, Status::Ok);
    }

    static bool knownStream(const Panel& p, const QByteArray& kind, qint64 id)
    {
        // Ids are looked up per kind, so a film's id under /live is found only if a live channel
        // has it too. Any kind other than live and movie is treated as series.
        if (kind == "live")
            return p.catalogue->findLive(id).has_value();
        if (kind == "movie")
            return p.catalogue->findMovie(id).has_value();
        // Episode ids, and the series ids that list rows turn into URLs.
        return p.catalogue->findEpisode(id).has_value() || p.catalogue->findSeries(id).has_value();
    }

    void serveClip(const QString& path, const QString& extension, const QHttpServerRequest& request,
                   QHttpServerResponder&& responder) const
    {
        // The pointer refers to the provider's cache and stays valid after the lock is released,
        // because entries are neither changed nor removed.
        const QByteArray* clip = this->clip(path);
        if (!clip)
            return refuseMissingClips(std::move(responder));
        const QByteArray type = extension == QLatin1String("mp4") ? "video/mp4" : "video/x-matroska";
        // Players seek with byte ranges.
        writeRanged(std::move(responder), request, *clip, type);
    }

    // Clips are a few hundred kB each: read once, kept (never dropped, so what this answers stays
    // valid).
    const QByteArray* clip(const QString& path) const
    {
        const QMutexLocker lock(&m_mutex);
        return clipLocked(path);
    }
    // The caller must hold m_mutex. Returns null when the file cannot be opened and stores nothing
    // then, so the next request tries again.
    const QByteArray* clipLocked(const QString& path) const
    {
        auto it = m_clips.find(path);
        if (it == m_clips.end()) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return nullptr;
            it = m_clips.emplace(path, file.readAll()).first;
        }
        return &it->second;
    }

    IptvProviderOptions m_options;
    // Filled in the constructor only; handlers hold pointers to its elements, which adding a panel
    // later could invalidate.
    std::vector<Panel> m_panels;
    // The threads of a worker pool share one provider: what it learns as it serves is guarded.
    mutable QMutex m_mutex;
    // Contents by path. A std::map keeps its elements in place when others are added, which the
    // pointers handed out by clip() depend on.
    mutable std::map<QString, QByteArray> m_clips;
    mutable std::shared_ptr<const LiveClip> m_liveClip;
    QElapsedTimer m_liveClock;            // live channels began when the provider did
    mutable QSet<QString> m_interrupted;  // accounts whose first VOD list was already cut
};

}  // namespace

// Collects one account for each scenario that has both a user and a password set; a scenario
// lacking either is left out without an error.
QList<IptvAccount> iptvAccountsFromSettings(const QHash<QString, QString>& settings)
{
    QList<IptvAccount> out;
    for (const ScenarioInfo& info : kScenarios) {
        const QString prefix = QStringLiteral("XTREAM_") + QLatin1String(info.settingsKey);
        const QString user = settings.value(prefix + QStringLiteral("USER"));
        const QString password = settings.value(prefix + QStringLiteral("PASSWORD"));
        if (!user.isEmpty() && !password.isEmpty())
            out.append({user, password, info.scenario});
    }
    return out;
}

IptvRoutes iptvProviderRoutes(const IptvProviderOptions& options)
{
    auto provider = std::make_shared<Provider>(options);
    // The function owns the provider and may be applied to several servers, which then share its
    // catalogues, its clips, its live clock and the record of interrupted accounts.
    return [provider](QHttpServer& server) { provider->registerRoutes(server, provider); };
}

void registerIptvProvider(QHttpServer& server, const IptvProviderOptions& options)
{
    // The temporary function is gone after this line; the handlers now registered on the server
    // keep the provider alive. Each call creates a provider of its own, sharing nothing with
    // earlier ones.
    iptvProviderRoutes(options)(server);
}

}  // namespace zuvelo::devstack
