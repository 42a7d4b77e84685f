/*
 * Answers the detail pages' service calls from plain fields that a test fills beforehand, and
 * writes their navigations down instead of performing them. Test specs arrive as QML maps and are
 * turned into Channel and Series values, which the pages then receive as they would real ones. The
 * asynchronous calls are coroutines that consult the failure names, and two of them can first wait
 * for the released signal. All of it is state of one shared instance, so a test has to call
 * reset() to be free of what an earlier one left.
 */
#include "fake_detail_services.h"

#include "core/error/exceptions.h"
#include "core/qml/root_instance.h"

#include <QCoro/QCoroSignal>

#include <stdexcept>

namespace zuvelo {
namespace {

// A missing key gives no value, while a key present with "" gives an empty string, so a test can
// tell the two apart.
std::optional<QString> textOf(const QVariantMap& spec, const char* key)
{
    const QVariant value = spec.value(QString::fromLatin1(key));
    return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
}

}  // namespace

FakeDetailServices& FakeDetailServices::instance()
{
    static FakeDetailServices services(nullptr);
    return services;
}

FakeDetailServices* FakeDetailServices::create(QQmlEngine*, QJSEngine*)
{
    // The instance is a function-local static; without this the QML engine would take ownership of
    // it and delete an object that was never allocated with new.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void FakeDetailServices::reset()
{
    // Emits no signal and resumes nothing: a call already waiting on released stays suspended
    // until release(), even though the hold flags are now off.
    failing.clear();
    holdToggle = holdFetch = false;
    fetchCount = 0;
    fetchedIds.clear();
    navigations.clear();
    catalogue.clear();
    favorites.clear();
    saved.clear();
    fetched = QVariant();
}

void FakeDetailServices::setFavorite(const QString& id, bool favorite)
{
    if (favorite)
        favorites.insert(id);
    else
        favorites.remove(id);
    emit changed();
}

void FakeDetailServices::setSaved(const QString& id, int position, int total)
{
    saved.insert(id, {position, total});
}

void FakeDetailServices::setSavedEpisode(const QVariant& series, const QString& episodeId, int position,
                                         int total)
{
    // The static_cast below is valid only for exactly this type, so any other value is ignored.
    if (series.metaType() != QMetaType::fromType<Series>())
        return;
    const Series& show = *static_cast<const Series*>(series.constData());
    for (const Season& season : show.seasons()) {
        for (const Episode& episode : season.episodes()) {
            if (episode.id() == episodeId)
                setSaved(show.watchId(episode), position, total);
        }
    }
}

QVariant FakeDetailServices::channel(const QVariantMap& spec) const
{
    ChannelFields fields;
    fields.id = spec.value("id").toString();
    fields.name = spec.value("name").toString();
    fields.url = spec.value("url").toString();
    fields.logo = textOf(spec, "logo");
    fields.group = textOf(spec, "group");
    fields.releaseYear = textOf(spec, "releaseYear");
    fields.duration = textOf(spec, "duration");
    fields.description = textOf(spec, "description");
    fields.tmdbOverview = textOf(spec, "overview");
    fields.tmdbBackdropPath = textOf(spec, "backdrop");
    // Numbers and lists are set only when their key is present, so "rating": 0 is a rating of zero
    // and not a missing one.
    if (spec.contains("rating"))
        fields.tmdbRating = spec.value("rating").toDouble();
    if (spec.contains("votes"))
        fields.tmdbVoteCount = spec.value("votes").toInt();
    if (spec.contains("genres"))
        fields.genresJson = spec.value("genres").toStringList();
    if (spec.contains("cast"))
        fields.castJson = spec.value("cast").toStringList();
    if (spec.contains("seasonCount"))
        fields.seasonCount = spec.value("seasonCount").toInt();
    if (spec.contains("episodeCount"))
        fields.episodeCount = spec.value("episodeCount").toInt();
    // The match is exact and case-sensitive; any other text leaves the content type at its
    // default.
    const QString type = spec.value("type").toString();
    if (type == "live")
        fields.contentType = ContentType::live;
    else if (type == "vod")
        fields.contentType = ContentType::vod;
    else if (type == "series")
        fields.contentType = ContentType::series;
    return QVariant::fromValue(Channel(fields));
}

void FakeDetailServices::setCatalogue(const QVariantList& specs)
{
    catalogue.clear();
    for (const QVariant& spec : specs)
        catalogue.append(channel(spec.toMap()).value<Channel>());
}

QVariant FakeDetailServices::series(const QVariantMap& spec) const
{
    Series::Fields fields;
    fields.id = spec.value("id").toString();
    fields.title = spec.value("title").toString();
    fields.posterUrl = textOf(spec, "poster");
    fields.backdropUrl = textOf(spec, "backdrop");
    fields.rating = textOf(spec, "rating");
    fields.releaseYear = textOf(spec, "releaseYear");
    fields.genre = textOf(spec, "genre");
    fields.tmdbOverview = textOf(spec, "overview");
    if (spec.contains("votes"))
        fields.tmdbVoteCount = spec.value("votes").toInt();
    for (const QVariant& seasonSpec : spec.value("seasons").toList()) {
        const QVariantMap s = seasonSpec.toMap();
        // Episode specs carry no season of their own: with season 2, an episode with "number": 5
        // gets seasonNumber 2 and episodeNumber 5.
        const int number = s.value("number").toInt();
        QList<Episode> episodes;
        for (const QVariant& episodeSpec : s.value("episodes").toList()) {
            const QVariantMap e = episodeSpec.toMap();
            episodes.append(Episode({.id = e.value("id").toString(),
                                     .title = e.value("title").toString(),
                                     .url = QStringLiteral("http://example.test/") + e.value("id").toString(),
                                     .episodeNumber = e.value("number").toInt(),
                                     .seasonNumber = number,
                                     .duration = textOf(e, "duration")}));
        }
        fields.seasons.append(Season(number, episodes));
    }
    return QVariant::fromValue(Series(fields));
}

QCoro::Task<bool> FakeDetailServices::toggleFavorite(QString id)
{
    // The hold comes before the failure checks and the read of favorites, so what a test changes
    // while the call waits decides its outcome. A release() emitted before the wait begins is not
    // remembered.
    if (holdToggle)
        co_await qCoro(this, &FakeDetailServices::released);
    if (failing.contains("toggleThrows"))
        throw std::runtime_error("store closed");
    // Names match as whole entries, so "toggleThrows" alone does not trigger this refusal.
    if (failing.contains("toggle"))
        co_return false;
    setFavorite(id, !favorites.contains(id));
    co_return true;
}

QCoro::Task<std::optional<SavedPosition>>
FakeDetailServices::savedPosition(QString id, std::optional<FormerWatchKey> former)
{
    if (failing.contains("position"))
        throw CacheException("Failed to get watch history for channel: disk I/O error");
    // The former id counts only when the current one has no entry. With only "old" saved at 120 of
    // 3600, asking for "new" with former "old" answers 120 of 3600.
    if (!saved.contains(id) && former)
        id = former->id;
    co_return saved.contains(id) ? std::optional<SavedPosition>(saved.value(id)) : std::nullopt;
}

QCoro::Task<std::optional<Series>> FakeDetailServices::fetchSeriesEpisodes(QString seriesId)
{
    // Counted before the hold and the failures, so a waiting or failed fetch shows up too.
    ++fetchCount;
    fetchedIds.append(seriesId);
    if (holdFetch)
        co_await qCoro(this, &FakeDetailServices::released);
    if (failing.contains("fetchThrows"))
        throw std::runtime_error("connection reset");
    // The answer is not used up and seriesId is not compared with it: every fetch gets the same
    // series until fetched changes.
    if (failing.contains("fetch") || fetched.metaType() != QMetaType::fromType<Series>())
        co_return std::nullopt;
    co_return *static_cast<const Series*>(fetched.constData());
}

SeriesCounts FakeDetailServices::knownCounts(const QString& seriesId) const
{
    // The first match wins, and an item of another type with the same id is passed over.
    for (const Channel& item : catalogue)
        if (item.id() == seriesId && item.contentType() == ContentType::series)
            return {item.seasonCount().value_or(0), item.episodeCount().value_or(0)};
    return {};
}

void FakeDetailServices::record(const char* mode, const QString& location, const QVariant& extra)
{
    QVariantMap entry{{"mode", QString::fromLatin1(mode)}, {"location", location}};
    if (extra.metaType() == QMetaType::fromType<Channel>()) {
        entry.insert("id", extra.value<Channel>().id());
        entry.insert("record", true);
    } else {
        const QVariantMap map = extra.toMap();
        entry.insert("type", map.value("type"));
        const QVariant start = map.value("startPosition");
        // Tells a start at 0 from no start: both give "start" 0, but only the first has "hasStart"
        // true.
        entry.insert("hasStart", start.isValid() && !start.isNull());
        entry.insert("start", start.toInt());
        if (const QVariant c = map.value("channel"); c.metaType() == QMetaType::fromType<Channel>())
            entry.insert("id", c.value<Channel>().id());
        // Comes after the channel because insert overwrites: when both are given, "id" is the
        // episode's.
        if (const QVariant e = map.value("episode"); e.metaType() == QMetaType::fromType<Episode>())
            entry.insert("id", static_cast<const Episode*>(e.constData())->id());
        entry.insert("hasSeries", map.value("series").metaType() == QMetaType::fromType<Series>());
    }
    // Appended before the signal, so a handler of navigated already finds this entry last in the
    // list.
    navigations.append(entry);
    emit navigated(QString::fromLatin1(mode), location);
}

}  // namespace zuvelo
