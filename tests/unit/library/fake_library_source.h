/*
 * Stands in for the library's data source with plain public fields that a test fills and inspects.
 * Reads return those fields or filter them on the spot, so a direct write is seen by the next
 * read. The store operations are coroutines that finish without suspending; they change the fields
 * and emit changed(), while a failure flag makes them refuse or throw before anything changes.
 * Counters and id lists record what the code under test asked for.
 */
#pragma once

#include "presentation/screens/library/library_source.h"
#include "presentation/state/channel_list_model.h"

#include <QSet>

#include <stdexcept>
#include <utility>

namespace library_test {

using namespace zuvelo;

// A catalogue and the user's lists held in memory; each store operation can be made to fail.
class FakeLibrarySource : public LibrarySource {
public:
    // The catalogue that lookups by id, group and country search. The movies and live lists below
    // are separate, so an item placed here does not appear in them.
    QList<Channel> items;
    QList<Series> series;
    QList<Series> fetchable;  // what fetchSeriesEpisodes finds
    QStringList fetchedIds;
    QList<Channel> movies;
    QList<Channel> live;
    QList<WatchHistory> history;
    bool loading = false;
    double progress = 0;
    QString message;
    bool failFavorite = false;
    bool failDelete = false;
    bool failClear = false;
    int smartLoads = 0;
    int historyLoads = 0;
    // What the store holds beyond what was read: the next read of the history brings it.
    QList<WatchHistory> storedHistory;
    int moreMovies = 0;
    // Holds only ids whose deletion succeeded, in the order they were deleted.
    QStringList deleted;
    ChannelListModel favoriteList;

    // Back to an empty catalogue with no favourites, history or failures.
    void reset()
    {
        items.clear();
        series.clear();
        fetchable.clear();
        fetchedIds.clear();
        movies.clear();
        live.clear();
        history.clear();
        loading = failFavorite = failDelete = failClear = false;
        progress = 0;
        message.clear();
        smartLoads = moreMovies = historyLoads = 0;
        storedHistory.clear();
        deleted.clear();
        favoriteList.setItems({});
    }
    // Writing a field emits nothing by itself; call this when listeners should read the source
    // again.
    void notify() { emit changed(); }

    QList<Channel> channels() const override { return items; }
    std::optional<Channel> channelById(const QString& id) const override
    {
        // With duplicate ids the first item in the list wins.
        for (const Channel& item : items) {
            if (item.id() == id)
                return item;
        }
        return std::nullopt;
    }
    QList<Channel> channelsInGroup(const QString& group) const override
    {
        QList<Channel> found;
        for (const Channel& item : items) {
            if (item.group() == group)
                found.append(item);
        }
        return found;
    }
    QList<Series> hierarchicalSeries() const override { return series; }
    // The series of `fetchable` with that id, which then replaces the loaded one.
    QCoro::Task<std::optional<Series>> fetchSeriesEpisodes(QString seriesId) override
    {
        // Noted before the search, so a fetch that finds nothing is recorded too.
        fetchedIds << seriesId;
        for (const Series& one : fetchable) {
            if (one.id() == seriesId) {
                for (Series& loaded : series) {
                    if (loaded.id() == seriesId)
                        loaded = one;
                }
                co_return one;
            }
        }
        co_return std::nullopt;
    }
    QList<Channel> paginatedMovies() const override { return movies; }
    QList<Channel> paginatedLiveTV() const override { return live; }
    bool isLoading() const override { return loading; }
    double loadingProgress() const override { return progress; }
    QString loadingMessage() const override { return message; }
    void smartLoadUserContent() override { ++smartLoads; }
    void loadMoreMovies() override { ++moreMovies; }
    void loadMoreLiveTV() override {}
    void loadMoreSeries() override {}

    QStringList availableCountries() const override
    {
        // An item may carry several codes: "US,XX" adds both US and XX. The set removes duplicates
        // but has no fixed order, hence the sort below.
        QSet<QString> codes;
        for (const Channel& item : items) {
            for (const QString& code : item.country().value_or(QString()).split(u',', Qt::SkipEmptyParts))
                codes.insert(code.trimmed().toUpper());
        }
        QStringList sorted(codes.begin(), codes.end());
        sorted.sort();
        return sorted;
    }
    int channelCountByCountry(const QString& code) const override { return int(matching(code, {}).size()); }
    QList<Channel> channelsByCountryAndType(const QString& code, const QString& type,
                                            int limit) const override
    {
        // An empty type lets items of different kinds through, and a limit beyond the end returns
        // whatever matched.
        return matching(code, type).mid(0, limit);
    }

    QAbstractItemModel* favoritesModel() override { return &favoriteList; }
    QList<Channel> favorites() const override { return favoriteList.items(); }
    bool isFavorite(const QString& id) const override
    {
        return std::ranges::any_of(favoriteList.items(), [&](const Channel& c) { return c.id() == id; });
    }
    QCoro::Task<bool> toggleFavorite(QString id) override
    {
        // A refusal returns false with the list untouched and no signal.
        if (failFavorite)
            co_return false;
        if (isFavorite(id)) {
            // An id that is already listed is removed; otherwise it is added, provided the
            // catalogue has it. An unknown id adds nothing, yet still emits changed() and returns
            // true.
            favoriteList.removeId(id);
        } else if (const auto item = channelById(id)) {
            favoriteList.append({*item});
        }
        emit changed();
        co_return true;
    }

    QList<WatchHistory> watchHistory() const override { return history; }
    QCoro::Task<void> loadWatchHistory() override
    {
        ++historyLoads;
        // The exchange leaves storedHistory empty, so a second load cannot append the same entries
        // twice.
        history.append(std::exchange(storedHistory, {}));
        emit changed();
        co_return;
    }
    QCoro::Task<void> deleteWatchHistory(QString id) override
    {
        // Thrown inside a coroutine, the exception is kept in the task and reaches the caller when
        // it awaits the result.
        if (failDelete)
            throw std::runtime_error("Failed to delete watch history: disk");
        deleted.append(id);
        // Removes each entry with this id, not just the first.
        history.removeIf([&](const WatchHistory& e) { return e.channelId() == id; });
        emit changed();
        co_return;
    }
    QCoro::Task<void> clearWatchHistory() override
    {
        if (failClear)
            throw std::runtime_error("Failed to clear watch history: disk");
        history.clear();
        emit changed();
        co_return;
    }

private:
    // Shared by the country count and the country list, so both follow the same rules. The exact
    // code ALL skips the country test and thereby includes items without a country; other codes
    // compare without regard to letter case.
    QList<Channel> matching(const QString& code, const QString& type) const
    {
        QList<Channel> found;
        for (const Channel& item : items) {
            const QStringList codes = item.country().value_or(QString()).toUpper().split(u',');
            if (code != u"ALL" && !codes.contains(code.toUpper()))
                continue;
            const auto kind = item.contentType();
            // Only these three type names restrict the kind, and movie stands for
            // ContentType::vod. Another text filters nothing, which is how the count passes an
            // empty type.
            if ((type == u"live" && kind != ContentType::live) ||
                (type == u"movie" && kind != ContentType::vod) ||
                (type == u"series" && kind != ContentType::series))
                continue;
            found.append(item);
        }
        return found;
    }
};

}  // namespace library_test
