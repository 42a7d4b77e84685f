/*
 * Turns rows of the guest table into channels and keeps the resulting list for people without an
 * account. A source fetches raw JSON, channelFromGuestRow converts one row through the small typed
 * readers, and loadGuestContent stores what came out or falls back to loadDemoChannels. The views
 * filter, cut or shuffle copies of that one list and never alter it. readPublicContent shares the
 * source and the row conversion but touches no provider state and hands its list straight to the
 * caller.
 */
#include "presentation/state/demo_channels_provider.h"

#include "core/logging/log.h"
#include "data/services/m3u/test_streams.h"
#include "platform/hosted/hosted_backend_client.h"
#include "platform/hosted/hosted_query.h"

#include <QJsonDocument>
#include <QPointer>
#include <QSet>

#include <algorithm>

namespace zuvelo {

namespace {

std::optional<QString> text(const QJsonObject& row, const char* key)
{
    const QJsonValue value = row.value(QLatin1String(key));
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

// A number sent as text, such as "603", gives none. toInt yields 0 for a number with a fraction,
// so 7.5 is read as 0.
std::optional<int> integer(const QJsonObject& row, const char* key)
{
    const QJsonValue value = row.value(QLatin1String(key));
    if (value.isDouble())
        return value.toInt();
    return std::nullopt;
}

std::optional<double> number(const QJsonObject& row, const char* key)
{
    const QJsonValue value = row.value(QLatin1String(key));
    if (value.isDouble())
        return value.toDouble();
    return std::nullopt;
}

// A JSON array as texts; a missing or null column is none, anything else that is not an array is
// logged and read as none.
std::optional<QStringList> textList(const QJsonObject& row, const char* key, const QString& id)
{
    const QJsonValue value = row.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isArray()) {
        qCWarning(lcCatalogue).noquote()
            << "⚠️ Guest item" << id << "has a" << key << "that is not a list";
        return std::nullopt;
    }
    QStringList out;
    // Nested objects and lists are kept as compact JSON text, so [{"id": 7}, 12] gives the two
    // texts {"id":7} and 12. An empty array gives an empty list, which is not the same as none.
    for (const QJsonValue& element : value.toArray()) {
        if (element.isString())
            out.append(element.toString());
        else if (element.isObject() || element.isArray())
            out.append(QString::fromUtf8(
                element.isObject() ? QJsonDocument(element.toObject()).toJson(QJsonDocument::Compact)
                                   : QJsonDocument(element.toArray()).toJson(QJsonDocument::Compact)));
        else
            out.append(element.toVariant().toString());
    }
    return out;
}

// Ignores case but does not trim: "Movie" becomes vod, " live" gives none. A row of unknown type
// is still converted, as an untyped item.
std::optional<ContentType> contentTypeOf(const std::optional<QString>& type)
{
    if (!type)
        return std::nullopt;
    const QString lower = type->toLower();
    if (lower == QLatin1String("live"))
        return ContentType::live;
    if (lower == QLatin1String("vod") || lower == QLatin1String("movie"))
        return ContentType::vod;
    if (lower == QLatin1String("series"))
        return ContentType::series;
    return std::nullopt;
}

}  // namespace

QCoro::Task<QJsonArray> HostedGuestContentSource::fetchActiveRows(int limit)
{
    const HostedResult result =
        co_await m_client.from(QStringLiteral("guest_content"))
            .select(
                QStringLiteral("id,title,stream_url,logo_url,category,content_type,tmdb_id,tmdb_poster_path,"
                               "tmdb_backdrop_path,tmdb_rating,tmdb_vote_count,tmdb_overview,cast_json,"
                               "genres_json,release_year,description"))
            .eq(QStringLiteral("is_active"), true)
            .limit(limit)
            .execute();
    QJsonArray rows = result.rows;
    co_return rows;
}

// Rows that cannot be converted are skipped without a log line, and series and untyped items match
// neither branch, so they are left out too.
QCoro::Task<QList<Channel>> readPublicContent(GuestContentSource& source)
{
    const QJsonArray rows = co_await source.fetchActiveRows(DemoChannelsProvider::kMaxRows);
    QList<Channel> live;
    QList<Channel> movies;
    for (const QJsonValue& value : rows) {
        const auto item = DemoChannelsProvider::channelFromGuestRow(value.toObject());
        if (!item)
            continue;
        if (item->contentType() == ContentType::live)
            live.append(*item);
        else if (item->contentType() == ContentType::vod)
            movies.append(*item);
    }
    // The stable sort keeps the server's order inside a category: groups News, Sport, News come
    // out as first News, second News, Sport.
    const auto byCategory = [](const Channel& a, const Channel& b) { return a.group() < b.group(); };
    std::stable_sort(live.begin(), live.end(), byCategory);
    std::stable_sort(movies.begin(), movies.end(), byCategory);
    co_return live + movies;
}

DemoChannelsProvider::DemoChannelsProvider(GuestContentSource* source, QObject* parent)
    : QObject(parent),
      m_source(source)
{}

std::optional<Channel> DemoChannelsProvider::channelFromGuestRow(const QJsonObject& row)
{
    ChannelFields fields;
    const auto id = text(row, "id");
    const auto name = text(row, "title");
    const auto url = text(row, "stream_url");
    // A required field must be a JSON string: an id sent as a number rejects the row, an empty
    // title does not.
    if (!id || !name || !url)
        return std::nullopt;
    fields.id = *id;
    fields.name = *name;
    fields.url = *url;
    fields.logo = text(row, "logo_url");
    // Gives every converted item a group, which the category sort and the keywords of
    // exploreChannels read.
    fields.group = text(row, "category").value_or(QStringLiteral("General"));
    fields.contentType = contentTypeOf(text(row, "content_type"));
    fields.description = text(row, "description");
    const QJsonValue year = row.value(QLatin1String("release_year"));
    if (year.isString())
        fields.releaseYear = year.toString();
    else if (year.isDouble())
        fields.releaseYear = QString::number(year.toInteger());
    fields.tmdbId = integer(row, "tmdb_id");
    fields.tmdbPosterPath = text(row, "tmdb_poster_path");
    fields.tmdbBackdropPath = text(row, "tmdb_backdrop_path");
    fields.tmdbRating = number(row, "tmdb_rating");
    fields.tmdbVoteCount = integer(row, "tmdb_vote_count");
    fields.castJson = textList(row, "cast_json", *id);
    fields.genresJson = textList(row, "genres_json", *id);
    fields.tmdbOverview = text(row, "tmdb_overview");
    return Channel(fields);
}

// Emits even when the flag keeps its value. The loads store their list before the closing call, so
// listeners then read the new items.
void DemoChannelsProvider::setLoading(bool loading)
{
    m_isLoading = loading;
    emit changed();
}

QCoro::Task<void> DemoChannelsProvider::loadGuestContent()
{
    // The provider can be destroyed while a co_await is suspended, so self is tested after each
    // one before a member is touched.
    QPointer<DemoChannelsProvider> self(this);
    setLoading(true);
    // Stays true without a source, after an exception and when no row could be converted.
    bool fallBack = true;
    try {
        if (m_source) {
            const QJsonArray rows = co_await m_source->fetchActiveRows(kMaxRows);
            if (!self)
                co_return;
            QList<Channel> items;
            items.reserve(std::min<qsizetype>(rows.size(), kMaxRows));
            for (const QJsonValue& value : rows) {
                // The cap counts converted items, not rows, and holds even if a source answers
                // more than asked: of 1200 rows with 100 bad ones, the first 1000 good ones stay.
                if (items.size() == kMaxRows)
                    break;
                // One bad row must not take the rest of the catalogue with it.
                if (auto item = channelFromGuestRow(value.toObject()))
                    items.append(*item);
                else
                    qCWarning(lcCatalogue)
                        << "⚠️ Skipped a guest row without id, title or stream address";
            }
            if (!items.isEmpty()) {
                m_guestChannels = std::move(items);
                fallBack = false;
                qCDebug(lcCatalogue) << "✅ Guest catalogue:" << m_guestChannels.size() << "items";
            } else {
                qCDebug(lcCatalogue) << "⚠️ No guest content, using the sample streams";
            }
        }
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        qCWarning(lcCatalogue).noquote() << "❌ Failed to load guest content:" << e.what();
    }
    // Placed after the try block because C++ forbids co_await inside a catch handler.
    if (fallBack) {
        co_await loadDemoChannels();
        if (!self)
            co_return;
    }
    setLoading(false);
}

// Sets the flag itself because it can also be called on its own. On a fallback loadGuestContent
// sets it too, so changed is emitted four times in all.
QCoro::Task<void> DemoChannelsProvider::loadDemoChannels()
{
    setLoading(true);
    try {
        m_guestChannels = TestStreams::getTestChannels();
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue).noquote() << "❌ Failed to build the sample streams:" << e.what();
        // Without this the list of an earlier load would survive the failure.
        m_guestChannels.clear();
    }
    setLoading(false);
    co_return;
}

QList<Channel> DemoChannelsProvider::guestChannels() const
{
    QList<Channel> out;
    for (const Channel& item : m_guestChannels)
        if (item.contentType() != ContentType::vod)
            out.append(item);
    return out;
}

QList<Channel> DemoChannelsProvider::guestMovies() const
{
    QList<Channel> out;
    for (const Channel& item : m_guestChannels)
        if (item.contentType() == ContentType::vod)
            out.append(item);
    return out;
}

QList<Channel> DemoChannelsProvider::quickStartChannels() const
{
    return m_guestChannels.mid(0, kQuickStartSize);
}

QList<Channel> DemoChannelsProvider::exploreChannels()
{
    if (m_guestChannels.isEmpty())
        return {};
    // The quotas add up to 18, so a varied catalogue can give more than kExploreSize items. A
    // keyword matches anywhere in the lower-cased group: "Sports News" lands in both the sport and
    // the news pool.
    static const std::pair<const char*, int> kQuotas[] = {
        {"sport", 3}, {"news", 3}, {"movie", 2}, {"series", 3}, {"tv", 3}, {"entertainment", 2}, {"music", 2},
    };
    QList<Channel> picked;
    QSet<QString> pickedIds;
    // Takes the pool by value, so shuffling leaves m_guestChannels in its order. Items skipped as
    // already picked do not use up the quota.
    const auto take = [&](QList<Channel> pool, int quota) {
        std::shuffle(pool.begin(), pool.end(), m_random);
        for (const Channel& item : pool) {
            if (quota == 0)
                break;
            // An item whose group holds two keywords is shown once.
            if (pickedIds.contains(item.id()))
                continue;
            pickedIds.insert(item.id());
            picked.append(item);
            --quota;
        }
    };
    for (const auto& [keyword, quota] : kQuotas) {
        QList<Channel> pool;
        for (const Channel& item : m_guestChannels)
            if (item.group().value_or(QString()).toLower().contains(QLatin1String(keyword)))
                pool.append(item);
        take(std::move(pool), quota);
    }
    // Only a pick below ten is topped up, from the whole list: twelve items with distinct ids, all
    // in group Sport, give 3 by quota and 7 here.
    if (picked.size() < kExploreSize)
        take(m_guestChannels, kExploreSize - int(picked.size()));
    // Without this last shuffle the items would follow the keyword order, sport first.
    std::shuffle(picked.begin(), picked.end(), m_random);
    return picked;
}

}  // namespace zuvelo
