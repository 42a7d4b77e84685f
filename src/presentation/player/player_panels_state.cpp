/*
 * Turns the player's current request and the channel catalogue into plain variant maps and lists
 * for the panels beside the video. Nothing is cached: each getter reads the request and, where it
 * needs it, the catalogue anew, and the changed signal tells the view to do the same. That signal
 * follows a new screen, a started playback, a change in the catalogue or a toggled favourite. A
 * missing request, or one of the wrong playback type for a panel, gives an empty result instead of
 * an error. In the other direction, openItem and playEpisode hand a picked tile or episode back to
 * the screen.
 */
#include "presentation/player/player_panels_state.h"

#include "core/config/build_settings.h"
#include "core/logging/log.h"
#include "presentation/player/channel_provider_interface.h"
#include "presentation/player/player_related_content.h"

#include <QPointer>

namespace zuvelo {
namespace {

// Missing and empty values are both left out, so the view has one case to test: the key is not
// there.
void put(QVariantMap& map, const char* key, const std::optional<QString>& value)
{
    if (value && !value->isEmpty())
        map.insert(QString::fromLatin1(key), *value);
}

// The id, title and numbers are always present; the other keys only when the episode has a value
// for them. The map holds no Episode object, so playEpisode finds the episode again by its id.
QVariantMap episodeMap(const Episode& episode)
{
    QVariantMap map{{QStringLiteral("id"), episode.id()},
                    {QStringLiteral("title"), episode.title()},
                    {QStringLiteral("episodeNumber"), episode.episodeNumber()},
                    {QStringLiteral("seasonNumber"), episode.seasonNumber()}};
    put(map, "thumbnail", episode.thumbnail());
    put(map, "description", episode.description());
    put(map, "duration", episode.duration());
    put(map, "releaseDate", episode.releaseDate());
    return map;
}

}  // namespace

// Drops the links to the old screen and its catalogue before making new ones, so only the current
// screen can cause updates. Null detaches the panels, and their views are told to empty
// themselves.
void PlayerPanelsState::setScreen(UnifiedPlayerScreenState* screen)
{
    if (screen == m_screen)
        return;
    disconnect(m_catalogueLink);
    disconnect(m_screenLink);
    // Has to be set before provider() is called below, which reads the catalogue from it.
    m_screen = screen;
    if (screen)
        m_screenLink = connect(screen, &UnifiedPlayerScreenState::started, this, &PlayerPanelsState::changed);
    if (ChannelProviderInterface* catalogue = provider(); catalogue && catalogue->changeNotifier())
        m_catalogueLink = connect(catalogue->changeNotifier(), SIGNAL(changed()), this, SIGNAL(changed()));
    emit changed();
}

// Null without a screen or when the screen's services carry no catalogue, so callers check it
// before use.
ChannelProviderInterface* PlayerPanelsState::provider() const
{
    return m_screen ? m_screen->services().channelProvider : nullptr;
}

// The whole channel travels in the map under "channel", because openItem needs it back to open the
// tile. The other keys are for display, and optional ones are absent when there is nothing to
// show.
QVariantMap PlayerPanelsState::tile(const Channel& item)
{
    QVariantMap map{{QStringLiteral("channel"), QVariant::fromValue(item)},
                    {QStringLiteral("id"), item.id()},
                    {QStringLiteral("name"), item.name()}};
    put(map, "logo", item.logo());
    put(map, "group", item.group());
    put(map, "language", item.language());
    put(map, "country", item.country());
    put(map, "poster", item.tmdbPosterUrl());
    if (const auto rating = item.tmdbRating())
        map.insert(QStringLiteral("rating"), *rating);
    // At most two genres are shown: Drama, Crime and War become "Drama • Crime", and a single one
    // stands without a separator.
    if (const auto genres = item.genresJson(); genres && !genres->isEmpty())
        map.insert(QStringLiteral("genres"), genres->mid(0, 2).join(QStringLiteral(" • ")));
    return map;
}

QVariantMap PlayerPanelsState::channelInfo() const
{
    const PlayerRequest* r = request();
    return r && r->channel ? tile(*r->channel) : QVariantMap{};
}

bool PlayerPanelsState::isFavorite() const
{
    const PlayerRequest* r = request();
    return r && r->channel && provider() && provider()->isFavorite(r->channel->id());
}

// Gives rows only for live playback. Each row is a title key, an icon name and its tiles, in the
// order of the table below, which is therefore the order the view receives.
QVariantList PlayerPanelsState::liveRows() const
{
    const PlayerRequest* r = request();
    ChannelProviderInterface* catalogue = provider();
    if (!r || !r->channel || r->playbackType != PlaybackType::live || !catalogue)
        return {};
    const Channel& playing = *r->channel;
    const QString id = playing.id();
    const struct {
        QString titleKey;
        const char* icon;
        QList<Channel> items;
    } rows[] = {
        {QStringLiteral("you_might_like"), "recommend",
         player_related::relatedChannels(catalogue->channels(), playing)},
        {player_related::categorySectionTitleKey(playing.group()), "category",
         player_related::categoryChannels(catalogue->channels(), playing)},
        {QStringLiteral("recently_watched"), "history",
         player_related::without(catalogue->getContinueWatchingChannels(), id, player_related::kRowLimit)},
        {QStringLiteral("trending_now"), "trending",
         player_related::without(catalogue->getTrendingChannels(), id, player_related::kRowLimit)},
    };
    QVariantList list;
    for (const auto& row : rows) {
        // A row without channels is left out altogether, so the view never gets a heading with
        // nothing under it.
        if (row.items.isEmpty())
            continue;
        QVariantList items;
        for (const Channel& item : row.items)
            items << tile(item);
        list << QVariantMap{{QStringLiteral("titleKey"), row.titleKey},
                            {QStringLiteral("icon"), QString::fromLatin1(row.icon)},
                            {QStringLiteral("items"), items}};
    }
    return list;
}

// The counterpart of liveRows for films: one flat list of tiles, empty for any other playback
// type.
QVariantList PlayerPanelsState::relatedMovies() const
{
    const PlayerRequest* r = request();
    if (!r || !r->channel || r->playbackType != PlaybackType::movie || !provider())
        return {};
    QVariantList items;
    for (const Channel& item : player_related::relatedMovies(provider()->channels(), *r->channel))
        items << tile(item);
    return items;
}

// Nests the episodes in their seasons and adds the id and season number of the playing episode, so
// the view can mark it in the list. It needs both the series and the episode in the request.
QVariantMap PlayerPanelsState::seriesInfo() const
{
    const PlayerRequest* r = request();
    if (!r || r->playbackType != PlaybackType::episode || !r->series || !r->episode)
        return {};
    const Series& series = *r->series;
    QVariantList seasons;
    for (const Season& season : series.seasons()) {
        QVariantList episodes;
        for (const Episode& episode : season.episodes())
            episodes << episodeMap(episode);
        seasons << QVariantMap{{QStringLiteral("seasonNumber"), season.seasonNumber()},
                               {QStringLiteral("episodes"), episodes}};
    }
    QVariantMap map{{QStringLiteral("title"), series.title()},
                    {QStringLiteral("seasons"), seasons},
                    {QStringLiteral("totalSeasons"), series.totalSeasons()},
                    {QStringLiteral("totalEpisodes"), series.totalEpisodes()},
                    {QStringLiteral("currentEpisodeId"), r->episode->id()},
                    {QStringLiteral("currentSeasonNumber"), r->episode->seasonNumber()}};
    put(map, "posterUrl", series.posterUrl());
    put(map, "description", series.description());
    put(map, "releaseYear", series.releaseYear());
    put(map, "rating", series.rating());
    put(map, "genre", series.genre());
    put(map, "cast", series.cast());
    return map;
}

// Has the same shape as an episode in seriesInfo, so its id can go straight to playEpisode. When
// the series has no next episode, the map is empty.
QVariantMap PlayerPanelsState::nextEpisode() const
{
    const PlayerRequest* r = request();
    if (!r || !r->series || !r->episode)
        return {};
    const auto next = r->series->getNextEpisode(*r->episode);
    return next ? episodeMap(*next) : QVariantMap{};
}

bool PlayerPanelsState::hasPreviousEpisode() const
{
    const PlayerRequest* r = request();
    return r && r->series && r->episode && r->series->getPreviousEpisode(*r->episode).has_value();
}

// Only live channels and films have a text; for episodes it is empty. The link is appended after
// the name is filled in, so a percent sign in it is never taken for a placeholder.
QString PlayerPanelsState::shareText() const
{
    const PlayerRequest* r = request();
    if (!r || !r->channel)
        return {};
    const QString link = QStringLiteral("Download: ") + QString::fromUtf8(settings::kShareLink);
    if (r->playbackType == PlaybackType::live)
        return QStringLiteral("Currently watching %1 live! 📺\n\nJoin me and stream it on Zuvelo!\n")
                   .arg(r->channel->name()) +
               link;
    if (r->playbackType == PlaybackType::movie)
        return QStringLiteral(
                   "Just finished watching \"%1\". Such a good movie! 🎬\n\nWatch it too on Zuvelo!\n")
                   .arg(r->channel->name()) +
               link;
    return {};
}

void PlayerPanelsState::toggleFavorite()
{
    const PlayerRequest* r = request();
    ChannelProviderInterface* catalogue = provider();
    if (!r || !r->channel || !catalogue)
        return;
    // The lambda captures nothing and takes what it needs as parameters: those are copied into the
    // coroutine and survive the wait, whereas captures would vanish with the temporary lambda. The
    // id is copied too, so a request that changes meanwhile does not matter.
    [](QPointer<PlayerPanelsState> self, ChannelProviderInterface* catalogue,
       QString id) -> QCoro::Task<void> {
        co_await catalogue->toggleFavorite(id);
        // The panels may be destroyed during the wait; the guarded pointer is then null and no
        // signal is sent.
        if (self)
            emit self->changed();
    }(this, catalogue, r->channel->id());
}

// Accepts only a variant that holds exactly a Channel, as tile() stores it. Without this check a
// wrong value would turn into a default-built channel and be opened.
void PlayerPanelsState::openItem(const QVariant& channel)
{
    if (!m_screen || channel.metaType() != QMetaType::fromType<Channel>())
        return;
    const Channel item = channel.value<Channel>();
    m_screen->openChannel(item, player_related::playbackTypeOf(item));
}

// Ignores the episode that is already playing, so picking it does not restart it. An id not found
// in the series does nothing either.
void PlayerPanelsState::playEpisode(const QString& episodeId)
{
    const PlayerRequest* r = request();
    if (!r || !r->series || (r->episode && r->episode->id() == episodeId))
        return;
    for (const Season& season : r->series->seasons())
        for (const Episode& episode : season.episodes())
            if (episode.id() == episodeId) {
                // The first match wins, and the return leaves both loops at once.
                m_screen->playEpisode(episode);
                return;
            }
}

}  // namespace zuvelo
