#pragma once

#include "domain/entities/category.h"
#include "domain/entities/channel.h"
#include "domain/entities/live_tv_lists.h"
#include "presentation/state/catalogue_filters.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zuvelo {

// The read-only questions the browse screens ask of one catalogue, answered from indexes built
// once when the catalogue changes, so that a page, a count or a country list costs the same at
// 200k items as at 20k. The index keeps its own handle of the catalogue (a shared list, no copy
// of the items), so the positions it holds stay valid for as long as the index lives.
class CatalogueIndex {
public:
    using SeriesFilter = std::function<bool(const Channel&)>;
    static constexpr int kTrendingLimit = 15;

    CatalogueIndex(QList<Channel> catalogue, const SeriesFilter& seriesFilter);
    // The index of `grown`, a catalogue that begins with every item of `earlier`'s, in the same
    // order: what `earlier` found is taken over and only the items after them are looked at, so
    // a catalogue growing chunk by chunk costs in proportion to the chunk. `earlier` may be read
    // on another thread meanwhile.
    CatalogueIndex(const CatalogueIndex& earlier, QList<Channel> grown, const SeriesFilter& seriesFilter);

    const QList<Channel>& catalogue() const { return m_catalogue; }
    qsizetype size() const { return m_catalogue.size(); }

    // Positions in the catalogue, in catalogue order.
    const std::vector<int>& live() const { return m_live; }
    const std::vector<int>& movies() const { return m_movies; }
    const std::vector<int>& series() const { return m_series; }

    // Items at `positions` from `offset`, at most `count`.
    QList<Channel> slice(const std::vector<int>& positions, qsizetype offset, qsizetype count) const;

    // The groups of one list (live, vod or series) in order of first appearance, with their
    // item counts; and one group's items from offset, at most count.
    const QList<Category>& categories(ContentType list) const { return grouped(list).categories; }
    QList<Channel> byCategory(ContentType list, const QString& group, qsizetype offset,
                              qsizetype count) const;

    // "ALL" (exactly) stands for every item; any other code is upper-cased and matched against
    // each item's listed codes. A live item that lists none counts under the country its group
    // name stands for ("UK | News" under GB).
    QList<Channel> byCountry(const QString& code, qsizetype limit) const;
    QList<Channel> byCountryAndType(const QString& code, const QString& type, qsizetype limit) const;
    qsizetype countByCountry(const QString& code) const;
    // Every listed code once, ascending by character code.
    const QStringList& countries() const { return m_countries; }

    // The first items whose logo and group are both present and not empty.
    const QList<Channel>& trending() const { return m_trending; }

    // What the live TV tab shows (its own live tests, not those of live()).
    const LiveTVLists& liveTV() const { return m_liveTV; }

    // Position of the first item with this id; built on first use.
    std::optional<int> positionOf(QStringView id) const;
    std::optional<Channel> find(QStringView id) const;

private:
    // The groups of one list; a group's slot is its place in both vectors.
    struct Grouped {
        QList<Category> categories;
        std::vector<std::vector<int>> positions;
        QHash<QString, int> slotOf;
        // `slot` is the caller's memo of the group's slot, -1 until the group is added.
        void add(const QString& group, int& slot, int position);
    };
    const Grouped& grouped(ContentType list) const;
    // Indexes the items from `from` to the end of the catalogue.
    void indexFrom(int from, const SeriesFilter& seriesFilter);

    // What the indexing learnt of each distinct group and country text (keys view the items'
    // own texts), kept so a grown catalogue goes on from here.
    struct GroupInfo {
        std::uint32_t words;
        QString name;
        int live = -1;
        int movie = -1;
        int series = -1;
        // The country the group name stands for, asked once, for live items that name none.
        std::optional<QByteArray> inferredCountry;
    };
    std::unordered_map<std::string_view, GroupInfo> m_infoOfGroup;
    std::unordered_map<std::string_view, std::vector<int>> m_slotsOfCountry;

    // Positions of a country, or of every item for "ALL"; null when no item lists the code.
    const std::vector<int>* countryPositions(const QString& code) const;

    QList<Channel> m_catalogue;
    std::vector<std::uint32_t> m_groupWords;  // per item
    std::vector<int> m_live;
    std::vector<int> m_movies;
    std::vector<int> m_series;
    std::vector<int> m_all;
    Grouped m_liveGroups;
    Grouped m_movieGroups;
    Grouped m_seriesGroups;
    QHash<QString, int> m_countrySlot;  // country code to its place in m_countryPositions
    std::vector<std::vector<int>> m_countryPositions;
    QStringList m_countries;
    QList<Channel> m_trending;
    LiveTVLists::Builder m_liveTVBuilder;
    LiveTVLists m_liveTV;
    // Narrowed country lists, made on first ask: key is the code and the type.
    mutable QHash<QString, std::vector<int>> m_byCountryAndType;
    mutable std::unique_ptr<std::unordered_map<std::string_view, int>> m_ids;
};

}  // namespace zuvelo
