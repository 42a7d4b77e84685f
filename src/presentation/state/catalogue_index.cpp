/*
 * Answers the browse queries from lists of positions into one catalogue, so an item can stand in
 * many lists without being copied into them. Both constructors fill these lists through indexFrom;
 * the second copies an earlier index and indexes just the added items. Queries find a position
 * list by group or country, and slice copies out the wanted Channels. Two memos, for country with
 * type and for ids, are filled by const calls on first use, so such calls on one index must not
 * run on several threads at once.
 */
#include "presentation/state/catalogue_index.h"

#include "core/utils/country_inference.h"

#include <algorithm>

namespace zuvelo {

namespace {

// The view owns nothing and is valid as long as the bytes it was made from.
std::string_view viewOf(QUtf8StringView text)
{
    return {text.data(), std::size_t(text.size())};
}

}  // namespace

// The builder is given m_catalogue, so that member must be declared before it: members are
// initialized in the order of declaration.
CatalogueIndex::CatalogueIndex(QList<Channel> catalogue, const SeriesFilter& seriesFilter)
    : m_catalogue(std::move(catalogue)),
      m_liveTVBuilder(m_catalogue)
{
    indexFrom(0, seriesFilter);
}

// The memos made on first ask (m_byCountryAndType, m_ids) are not taken over: `earlier` may be
// filling them on its own thread.
CatalogueIndex::CatalogueIndex(const CatalogueIndex& earlier, QList<Channel> grown,
                               const SeriesFilter& seriesFilter)
    : m_infoOfGroup(earlier.m_infoOfGroup),
      m_slotsOfCountry(earlier.m_slotsOfCountry),
      m_catalogue(std::move(grown)),
      m_groupWords(earlier.m_groupWords),
      m_live(earlier.m_live),
      m_movies(earlier.m_movies),
      m_series(earlier.m_series),
      m_all(earlier.m_all),
      m_liveGroups(earlier.m_liveGroups),
      m_movieGroups(earlier.m_movieGroups),
      m_seriesGroups(earlier.m_seriesGroups),
      m_countrySlot(earlier.m_countrySlot),
      m_countryPositions(earlier.m_countryPositions),
      m_trending(earlier.m_trending),
      m_liveTVBuilder(earlier.m_liveTVBuilder.continuedOn(m_catalogue))
{
    // The copied positions hold just when the grown list begins with the earlier items, unchanged
    // and in the same order; the assertion checks the size alone. The filter is applied to the
    // added items and should therefore be the one used before.
    Q_ASSERT(m_catalogue.size() >= earlier.size());
    indexFrom(int(earlier.size()), seriesFilter);
}

void CatalogueIndex::indexFrom(int from, const SeriesFilter& seriesFilter)
{
    const int count = int(m_catalogue.size());
    // Growing keeps the entries before `from`, which come from the earlier index.
    m_groupWords.resize(std::size_t(count));
    m_all.resize(std::size_t(count));
    // Catalogues hold few distinct group and country texts: each is classified once, and the
    // lists it goes into are found by slot, not by hashing every item's text again.
    for (int i = from; i < count; ++i) {
        const Channel& item = m_catalogue.at(i);
        m_all[std::size_t(i)] = i;

        // Groups are told apart by their exact bytes, so "News" and "news" are two groups.
        const std::string_view group = viewOf(item.groupUtf8());
        auto info = m_infoOfGroup.find(group);
        if (info == m_infoOfGroup.end()) {
            QString name = QString::fromUtf8(group.data(), qsizetype(group.size()));
            const std::uint32_t words = groupWords(name);
            info = m_infoOfGroup.emplace(group, GroupInfo{words, std::move(name)}).first;
        }
        GroupInfo& groupInfo = info->second;
        m_groupWords[std::size_t(i)] = groupInfo.words;

        // The three tests are independent of one another: an item may stand in the series list and
        // also in another, or in none.
        const bool live = isLiveItem(item, groupInfo.words);
        if (live) {
            m_live.push_back(i);
            m_liveGroups.add(groupInfo.name, groupInfo.live, i);
        }
        if (isMovieItem(item, groupInfo.words)) {
            m_movies.push_back(i);
            m_movieGroups.add(groupInfo.name, groupInfo.movie, i);
        }
        if (seriesFilter && seriesFilter(item)) {
            m_series.push_back(i);
            m_seriesGroups.add(groupInfo.name, groupInfo.series, i);
        }

        std::string_view country = viewOf(item.utf8(ChannelText::country));
        // A live item without a country of its own takes the one inferred from its group name. The
        // result is kept per group even when it is empty, so a name that yields nothing is not
        // tried again.
        if (country.empty() && live) {
            if (!groupInfo.inferredCountry)
                groupInfo.inferredCountry =
                    inferCountryFromGroup(groupInfo.name).value_or(QString()).toUtf8();
            country = std::string_view(groupInfo.inferredCountry->constData(),
                                       std::size_t(groupInfo.inferredCountry->size()));
        }
        // The raw text leads to a list of slots, one per code. If "US,GB" comes first, US gets
        // slot 0 and GB slot 1; a later "gb" is a new text but finds slot 1 again. Since
        // countryCodesOf drops repeated codes, an item enters each country's list once.
        if (!country.empty()) {
            auto known = m_slotsOfCountry.find(country);
            if (known == m_slotsOfCountry.end()) {
                std::vector<int> codeSlots;
                for (const QString& code :
                     countryCodesOf(QString::fromUtf8(country.data(), qsizetype(country.size())))) {
                    auto slot = m_countrySlot.constFind(code);
                    if (slot == m_countrySlot.cend()) {
                        // The size is read before the new list is appended, which makes it that
                        // list's index.
                        slot = m_countrySlot.insert(code, int(m_countryPositions.size()));
                        m_countryPositions.emplace_back();
                    }
                    codeSlots.push_back(slot.value());
                }
                known = m_slotsOfCountry.emplace(country, std::move(codeSlots)).first;
            }
            for (const int slot : known->second)
                m_countryPositions[std::size_t(slot)].push_back(i);
        }

        // Takes the first items in catalogue order that have both a logo and a group; a grown
        // index goes on filling a list that was still short.
        if (m_trending.size() < kTrendingLimit && !item.utf8(ChannelText::logo).isEmpty() && !group.empty())
            m_trending.append(item);
        m_liveTVBuilder.add(item);
    }
    m_liveTV = m_liveTVBuilder.lists();
    // Every category is counted again, including those copied from the earlier index, as added
    // items may have lengthened their lists.
    for (Grouped* groups : {&m_liveGroups, &m_movieGroups, &m_seriesGroups}) {
        for (qsizetype slot = 0; slot < groups->categories.size(); ++slot)
            groups->categories[slot].channelCount = int(groups->positions[std::size_t(slot)].size());
    }
    // Built anew from the keys rather than appended to, so growth can't repeat a code.
    m_countries = m_countrySlot.keys();
    std::sort(m_countries.begin(), m_countries.end());
}

// The slot is negative until the group first enters this list and is then written back through the
// reference, so later items go straight to their positions. categories and positions grow together
// and share the slot as index. The id of "Sports HD" is "sports_hd".
void CatalogueIndex::Grouped::add(const QString& group, int& slot, int position)
{
    if (slot < 0) {
        QString id = group.toLower();
        id.replace(u' ', u'_');
        slot = int(categories.size());
        categories.append(Category{std::move(id), group, 0});
        slotOf.insert(group, slot);
        positions.emplace_back();
    }
    positions[std::size_t(slot)].push_back(position);
}

const CatalogueIndex::Grouped& CatalogueIndex::grouped(ContentType list) const
{
    switch (list) {
    case ContentType::live:
        return m_liveGroups;
    case ContentType::vod:
        return m_movieGroups;
    case ContentType::series:
        break;
    }
    return m_seriesGroups;
}

QList<Channel> CatalogueIndex::byCategory(ContentType list, const QString& group, qsizetype offset,
                                          qsizetype count) const
{
    const Grouped& groups = grouped(list);
    // The group name must match exactly, including case; an unknown one gives an empty list.
    const auto it = groups.slotOf.constFind(group);
    return it == groups.slotOf.cend() ? QList<Channel>()
                                      : slice(groups.positions[std::size_t(it.value())], offset, count);
}

QList<Channel> CatalogueIndex::slice(const std::vector<int>& positions, qsizetype offset,
                                     qsizetype count) const
{
    QList<Channel> items;
    const qsizetype total = qsizetype(positions.size());
    // An offset outside the list or a count of zero or less gives an empty list. With ten
    // positions, offset 8 and count 5, the end is min(10, 13) = 10 and two items come back.
    if (offset < 0 || offset >= total || count <= 0)
        return items;
    const qsizetype end = std::min(total, offset + count);
    items.reserve(end - offset);
    for (qsizetype i = offset; i < end; ++i)
        items.append(m_catalogue.at(positions[std::size_t(i)]));
    return items;
}

const std::vector<int>* CatalogueIndex::countryPositions(const QString& code) const
{
    // Exactly "ALL" means the whole catalogue. Other codes are upper-cased first, so "us" finds
    // US, while "all" is looked up as if it were a country. An unknown code gives null, which
    // callers must test.
    if (code == QLatin1StringView("ALL"))
        return &m_all;
    const auto it = m_countrySlot.constFind(code.toUpper());
    return it == m_countrySlot.cend() ? nullptr : &m_countryPositions[std::size_t(it.value())];
}

QList<Channel> CatalogueIndex::byCountry(const QString& code, qsizetype limit) const
{
    const std::vector<int>* positions = countryPositions(code);
    return positions ? slice(*positions, 0, limit) : QList<Channel>();
}

QList<Channel> CatalogueIndex::byCountryAndType(const QString& code, const QString& type,
                                                qsizetype limit) const
{
    const std::vector<int>* positions = countryPositions(code);
    if (!positions)
        return {};
    const GroupType groupType = groupTypeFromText(type);
    // A text that narrows nothing returns here, so arbitrary type texts add no entries to the
    // memo.
    if (groupType == GroupType::any)
        return slice(*positions, 0, limit);
    // "ALL" and "all" are different questions, so the raw code is part of the key.
    const QString key = code + u'\n' + type;
    auto it = m_byCountryAndType.find(key);
    if (it == m_byCountryAndType.end()) {
        // The full narrowed list is stored and the limit applied afterwards, so calls with
        // different limits share one entry. An empty outcome is stored too.
        std::vector<int> narrowed;
        for (const int position : *positions) {
            if (matchesGroupType(groupType, m_groupWords[std::size_t(position)]))
                narrowed.push_back(position);
        }
        it = m_byCountryAndType.insert(key, std::move(narrowed));
    }
    return slice(it.value(), 0, limit);
}

qsizetype CatalogueIndex::countByCountry(const QString& code) const
{
    const std::vector<int>* positions = countryPositions(code);
    return positions ? qsizetype(positions->size()) : 0;
}

std::optional<int> CatalogueIndex::positionOf(QStringView id) const
{
    // Built on the first lookup by id. The keys are views into the id text, not copies, so the
    // catalogue must stay as it is while the map exists.
    if (!m_ids) {
        m_ids = std::make_unique<std::unordered_map<std::string_view, int>>();
        m_ids->reserve(std::size_t(m_catalogue.size()));
        for (int i = 0; i < int(m_catalogue.size()); ++i)
            m_ids->emplace(viewOf(m_catalogue.at(i).idUtf8()), i);  // the first of an id stays
    }
    // Kept in a local so that the view passed to find has bytes to point at.
    const QByteArray key = id.toUtf8();
    const auto it = m_ids->find(std::string_view(key.constData(), std::size_t(key.size())));
    if (it == m_ids->end())
        return std::nullopt;
    return it->second;
}

std::optional<Channel> CatalogueIndex::find(QStringView id) const
{
    const auto position = positionOf(id);
    if (!position)
        return std::nullopt;
    return m_catalogue.at(*position);
}

}  // namespace zuvelo
