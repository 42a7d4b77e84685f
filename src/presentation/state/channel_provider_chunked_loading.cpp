#include "presentation/state/channel_provider_chunked_loading.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/utils/freed_memory.h"
#include "data/datasources/local/local_storage.h"
#include "data/datasources/local/playlist_url_tracker.h"
#include "data/services/common/worker_task.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QThreadPool>

#include <unordered_set>

namespace zuvelo {

namespace {

// Loads of every manager still alive, so a manager going away can stop their parses (which use
// its network access).
std::unordered_set<ChunkedLoad*>& runningLoads()
{
    static std::unordered_set<ChunkedLoad*> loads;
    return loads;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// One load

ChunkedLoad::ChunkedLoad(ChunkedLoadingManager& manager, QString url, ChunkHandler onChunk,
                         StatusHandler onStatus, QString userId, bool parseOnly)
    : m_manager(manager),
      m_url(std::move(url)),
      m_onChunk(std::move(onChunk)),
      m_onStatus(std::move(onStatus)),
      m_userId(std::move(userId)),
      m_parseOnly(parseOnly)
{}

QList<Channel> ChunkedLoad::takeEpisodes()
{
    return std::exchange(m_manager.m_accumulatedEpisodes, {});
}

ChunkedLoad::~ChunkedLoad()
{
    runningLoads().erase(this);
    if (m_parse)
        m_parse->cancel();
}

void ChunkedLoad::cancel()
{
    m_done = true;
    if (m_parse)
        m_parse->cancel();
}

void ChunkedLoad::status(const QString& text) const
{
    if (m_onStatus)
        m_onStatus(text);
}

QCoro::Task<std::optional<ChunkedLoadResult>> ChunkedLoad::next()
{
    if (m_done)
        co_return std::nullopt;
    if (!m_started) {
        m_started = true;
        std::optional<ChunkedLoadResult> first = co_await start();
        co_return first;
    }
    std::optional<ChunkedLoadResult> step = co_await parseStep();
    co_return step;
}

QCoro::Task<std::optional<ChunkedLoadResult>> ChunkedLoad::start()
{
    QPointer<ChunkedLoadingManager> manager(&m_manager);
    co_await m_manager.initialize();
    if (!manager || m_done) {
        m_done = true;
        co_return std::nullopt;
    }

    bool unchanged = false;
    try {
        unchanged = !m_manager.m_urlTracker->hasM3UUrlChanged(m_userId, m_url);
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote()
            << "⚠️ Could not read the parsed playlist record:" << errorText(e);
    }
    if (unchanged && m_manager.m_options.hosted && !m_parseOnly) {
        status(tr("Loading from database..."));
        QList<Channel> items = co_await m_manager.loadFromDatabase(m_userId);
        if (!manager || m_done) {
            m_done = true;
            co_return std::nullopt;
        }
        if (!items.isEmpty()) {
            const qsizetype n = items.size();
            m_fromHostedCopy = true;
            m_manager.m_accumulatedChannels = items;
            m_manager.m_accumulatedEpisodes.clear();
            m_manager.m_totalItems = n;
            m_manager.m_processedItems = n;
            m_done = true;
            if (m_onChunk)
                m_onChunk(items);
            status(tr("Loaded %n items from cache", nullptr, int(n)));
            std::optional<ChunkedLoadResult> result = ChunkedLoadResult{true, n, n};
            co_return result;
        }
    }

    status(tr("Downloading playlist..."));
    // The account's hosted series stay until the series import of this playlist has written its
    // set (the loader runs it once the parse is complete): a failed parse removes nothing.
    m_manager.m_accumulatedChannels.clear();
    m_manager.m_accumulatedEpisodes.clear();
    m_manager.m_totalItems = 0;
    m_manager.m_processedItems = 0;
    m_parse = m_manager.m_parserService.parseM3UInChunks(m_url, m_onStatus);
    std::optional<ChunkedLoadResult> first = co_await parseStep();
    co_return first;
}

QCoro::Task<std::optional<ChunkedLoadResult>> ChunkedLoad::parseStep()
{
    QPointer<ChunkedLoadingManager> manager(&m_manager);
    std::optional<ParsingProgress> step;
    try {
        step = co_await m_parse->next();
    } catch (...) {
        m_done = true;
        throw;
    }
    if (!manager || !step || m_done) {
        m_done = true;
        co_return std::nullopt;
    }
    m_manager.m_totalItems = step->totalLines;
    m_manager.m_processedItems = step->processedLines;
    // Typing the step's items and growing the list (a copy while the screens hold the last one)
    // cost in proportion to the catalogue: both run on the worker.
    // The episodes are held by nothing else: moved, not copied, to the worker and back.
    auto grow = [accumulated = m_manager.m_accumulatedChannels,
                 episodes = std::move(m_manager.m_accumulatedEpisodes),
                 channels = std::move(step->channels)]() mutable {
        accumulated.reserve(accumulated.size() + channels.size());
        for (const Channel& item : channels) {
            // The parser tells only series from the rest; typed here, so the pages, the cache,
            // the series grouping and the upload all sort an item the same way.
            const ContentType kind = ChunkedLoadingManager::kindOf(item);
            // Episodes are kept apart: the loader groups them into series once all are in.
            (kind == ContentType::series ? episodes : accumulated)
                .append(item.contentType() == kind ? item : item.copyWith(kind));
        }
        channels = {};
        return std::pair(std::move(accumulated), std::move(episodes));
    };
    std::pair<QList<Channel>, QList<Channel>> grown =
        co_await runOnWorker(m_manager.m_worker, std::move(grow));
    if (!manager || m_done) {
        m_done = true;
        co_return std::nullopt;
    }
    m_manager.m_accumulatedChannels = std::move(grown.first);
    m_manager.m_accumulatedEpisodes = std::move(grown.second);
    // A whole playlist without one entry (an empty file, a plain-text error, garbled bytes) is no
    // catalogue: it fails like a broken download, before it can replace the stored one.
    if (step->isComplete && m_manager.m_accumulatedChannels.isEmpty() &&
        m_manager.m_accumulatedEpisodes.isEmpty()) {
        m_done = true;
        m_parse.reset();
        throw ChunkedParseError("No channels found in playlist. The M3U file may be empty or invalid.");
    }
    // The first batch replaces whatever the legacy item box held.
    if (step->isFirstBatch)
        co_await m_manager.saveToLocalCache(false);
    if (!manager || m_done) {
        m_done = true;
        co_return std::nullopt;
    }
    if (m_onChunk)
        m_onChunk(m_manager.m_accumulatedChannels);  // a copy-on-write handle: the screens keep theirs
    status(tr("Loaded %n items", nullptr, int(m_manager.m_accumulatedChannels.size())));
    if (step->isComplete) {
        m_done = true;
        m_parse.reset();  // the downloaded playlist goes now, not after the cache save and upload
        co_await complete();
    } else if (step->isFirstBatch) {
        status(tr("Loading remaining content in background..."));
    }
    std::optional<ChunkedLoadResult> result =
        ChunkedLoadResult{step->isComplete, m_manager.m_processedItems, m_manager.m_totalItems};
    co_return result;
}

QCoro::Task<void> ChunkedLoad::complete()
{
    QPointer<ChunkedLoadingManager> manager(&m_manager);
    status(tr("All content loaded!"));
    if (m_manager.m_options.hosted) {
        // The upload records the playlist as parsed once the hosted copy is whole.
        QCoro::Task<void> upload = m_manager.uploadToDatabase(
            m_userId, m_url, m_manager.m_accumulatedChannels, m_manager.m_accumulatedEpisodes);
        Q_UNUSED(upload);  // runs on by itself
    } else {
        try {
            co_await m_manager.m_urlTracker->saveCachedM3UUrl(m_userId, m_url);
        } catch (const std::exception& e) {
            qCWarning(lcCatalogue).noquote()
                << "⚠️ Could not record the parsed playlist:" << errorText(e);
        }
        if (!manager)
            co_return;
    }
    status(tr("Ready to use!"));
}

// ---------------------------------------------------------------------------------------------
// The manager

ChunkedLoadingManager::ChunkedLoadingManager(LocalStorage& storage, ChunkedLoadingOptions options,
                                             QObject* parent)
    : QObject(parent),
      m_storage(storage),
      m_options(std::move(options)),
      m_parserService(m_options.parser)
{
    m_worker.setMaxThreadCount(1);
}

ChunkedLoadingManager::~ChunkedLoadingManager()
{
    for (ChunkedLoad* load : runningLoads()) {
        if (&load->m_manager == this && load->m_parse)
            load->m_parse->cancel();
    }
}

QCoro::Task<void> ChunkedLoadingManager::initialize()
{
    m_urlTracker = std::make_unique<PlaylistUrlTracker>(m_storage.preferences(), m_storage.cipher());
    co_return;
}

std::unique_ptr<ChunkedLoad> ChunkedLoadingManager::smartLoadPlaylist(QString url,
                                                                      ChunkedLoad::ChunkHandler onChunk,
                                                                      ChunkedLoad::StatusHandler onStatus,
                                                                      QString userId, bool parseOnly)
{
    auto* load = new ChunkedLoad(*this, std::move(url), std::move(onChunk), std::move(onStatus),
                                 std::move(userId), parseOnly);
    runningLoads().insert(load);
    return std::unique_ptr<ChunkedLoad>(load);
}

namespace {

// Whether the address holds this path segment ("/live/"), ASCII case ignored; reads the item's
// own bytes, so typing a large playlist makes no copy per entry.
bool hasPathSegment(QUtf8StringView url, QLatin1StringView segment)
{
    const char* data = url.data();
    const qsizetype n = segment.size();
    const auto lowered = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; };
    for (qsizetype i = 0; i + n <= url.size(); ++i) {
        if (data[i] != '/')
            continue;
        qsizetype k = 1;
        while (k < n && lowered(data[i + k]) == segment[k].toLatin1())
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

}  // namespace

ContentType ChunkedLoadingManager::kindOf(const Channel& item)
{
    // A panel's export says the kind in the stream path: a live channel of a "Movies" group
    // stays live, an episode in an "Action" group is an episode.
    const QUtf8StringView address = item.urlUtf8();
    if (hasPathSegment(address, QLatin1StringView("/live/")))
        return ContentType::live;
    if (hasPathSegment(address, QLatin1StringView("/movie/")))
        return ContentType::vod;
    if (hasPathSegment(address, QLatin1StringView("/series/")))
        return ContentType::series;

    static const QRegularExpression episodeCode(QStringLiteral("s\\d{2}e\\d{2}"),
                                                QRegularExpression::CaseInsensitiveOption);
    // A season code as a word of its own ("Show S01", "S02 E03"): a name like "News24" is a
    // channel, not a season.
    static const QRegularExpression seasonCode(QStringLiteral("\\bs\\d{2}"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QString url = item.url().toLower();
    const QString name = item.name().toLower();
    const QString group = item.group().value_or(QString()).toLower();
    if (url.contains(QLatin1String("/episode/")) || episodeCode.match(url).hasMatch() ||
        name.contains(QLatin1String("season")) || seasonCode.match(name).hasMatch() ||
        group.contains(QLatin1String("series")) || group.contains(QLatin1String("tv shows")))
        return ContentType::series;
    if (url.contains(QLatin1String("/vod/")) || group.contains(QLatin1String("movie")) ||
        group.contains(QLatin1String("film")) || group.contains(QLatin1String("cinema")))
        return ContentType::vod;
    return ContentType::live;
}

QString ChunkedLoadingManager::getContentType(const Channel& item)
{
    return contentTypeName(kindOf(item));
}

QCoro::Task<QList<Channel>> ChunkedLoadingManager::loadFromDatabase(QString userId)
{
    QList<Channel> items;
    try {
        items = co_await m_options.hosted->loadUserContent(userId);
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "⚠️ Could not read the hosted catalogue:" << errorText(e);
        items.clear();
    }
    co_return items;
}

QCoro::Task<void> ChunkedLoadingManager::saveToLocalCache(bool append)
{
    if (append)
        co_return;
    try {
        co_await m_storage.clearChannels();
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "⚠️ Could not clear the stored items:" << errorText(e);
    }
}

QCoro::Task<void> ChunkedLoadingManager::uploadToDatabase(QString userId, QString url, QList<Channel> items,
                                                          QList<Channel> episodes)
{
    QPointer<ChunkedLoadingManager> self(this);
    const std::shared_ptr<HostedCatalogue> hosted = m_options.hosted;
    // The upload replaces the hosted copy: until it has stored every row, no playlist counts as
    // this user's parsed one, so a failed or partial upload is not served as the catalogue.
    try {
        m_urlTracker->forgetCachedM3UUrl(userId);
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote()
            << "⚠️ Could not reset the parsed playlist record:" << errorText(e);
    }
    auto split = [items] {
        std::pair<QList<Channel>, QList<Channel>> kinds;
        for (const Channel& item : items)
            (item.contentType() == ContentType::vod ? kinds.second : kinds.first).append(item);
        return kinds;
    };
    items = {};
    auto [live, movies] = co_await runOnWorker(m_worker, std::move(split));
    qCDebug(lcCatalogue) << "☁️ Uploading" << live.size() << "live channels and" << movies.size()
                         << "movies";
    const bool stored = co_await hosted->uploadParsedContent(std::move(live), movies, userId);
    if (!self)
        co_return;
    if (stored) {
        qCDebug(lcCatalogue) << "✅ Hosted catalogue upload complete";
        try {
            co_await m_urlTracker->saveCachedM3UUrl(userId, url);
        } catch (const std::exception& e) {
            qCWarning(lcCatalogue).noquote()
                << "⚠️ Could not record the parsed playlist:" << errorText(e);
        }
        if (!self)
            co_return;
    } else {
        qCWarning(lcCatalogue) << "⚠️ Hosted catalogue upload incomplete: the next load uploads again";
    }
    // The batches the upload built are gone: their room goes back off the UI thread.
    QThreadPool::globalInstance()->start(returnFreedMemory);
    emit uploadFinished(userId, stored);
    QCoro::Task<void> sync = syncContentForNotifications(std::move(movies), std::move(episodes), url);
    Q_UNUSED(sync);  // runs on by itself
}

namespace {

// The item objects of the notification sync: id, name, url, logo and group, all texts.
QJsonArray syncItems(const QList<Channel>& items, const QString& defaultGroup)
{
    QJsonArray out;
    for (const Channel& item : items)
        out.append(QJsonObject{{QStringLiteral("id"), item.id()},
                               {QStringLiteral("name"), item.name()},
                               {QStringLiteral("url"), item.url()},
                               {QStringLiteral("logo"), item.logo().value_or(QString())},
                               {QStringLiteral("group"), item.group().value_or(defaultGroup)}});
    return out;
}

}  // namespace

QCoro::Task<void> ChunkedLoadingManager::syncContentForNotifications(QList<Channel> movies,
                                                                     QList<Channel> episodes, QString url)
{
    if (!m_options.syncParsedContent) {
        // Letting go of a large catalogue's handles takes longer than a frame: done on the worker.
        startOnPool(m_worker, [movies = std::move(movies), episodes = std::move(episodes)]() mutable {
            movies = {};
            episodes = {};
        });
        co_return;
    }
    QPointer<ChunkedLoadingManager> self(this);
    // Making the objects of a large catalogue takes longer than a frame: done on the worker.
    auto build = [movies = std::move(movies), episodes = std::move(episodes)] {
        return std::pair(syncItems(movies, QStringLiteral("Movies")),
                         syncItems(episodes, QStringLiteral("Series")));
    };
    std::pair<QJsonArray, QJsonArray> lists = co_await runOnWorker(m_worker, std::move(build));
    if (!self)
        co_return;
    try {
        const QJsonObject answer =
            co_await m_options.syncParsedContent(std::move(lists.first), std::move(lists.second), url);
        qCDebug(lcCatalogue).noquote()
            << "🔔 Notification sync:"
            << (answer.value(QStringLiteral("success")).toBool() ? "stored" : "failed")
            << answer.value(QStringLiteral("cached_until")).toString()
            << answer.value(QStringLiteral("error")).toString();
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Notification sync failed:" << errorText(e);
    }
}

}  // namespace zuvelo
