/*
 * Turns the catalogue or the user's favourites into a short list of cards for one selected
 * category. A change of category or of the source leads to refresh, which rebuilds the whole list
 * and then signals it. The list is held twice, as Channel records for the player and as maps for
 * the view, and both must stay in the same order.
 */
#include "presentation/screens/tv/quick_access_model.h"

#include "presentation/screens/tv/tv_catalogue_source.h"
#include "presentation/screens/tv/tv_services.h"

#include "domain/entities/live_tv_lists.h"

namespace zuvelo {
namespace {

bool groupHas(const Channel& channel, const char* lowerNeedle)
{
    return LiveTVLists::containsFolded(channel.groupUtf8(), QByteArrayView(lowerNeedle));
}

}  // namespace

QuickAccessModel::QuickAccessModel(QObject* parent)
    : QuickAccessModel(TVServices::instance().source(), parent)
{}

QuickAccessModel::QuickAccessModel(TVCatalogueSource* source, QObject* parent)
    : QObject(parent),
      m_source(source)
{
    if (m_source)
        connect(m_source, &TVCatalogueSource::changed, this, &QuickAccessModel::refresh);
    refresh();
}

// Matching is by substring of the group: "Action Movies" is in Movies and, for the same reason,
// not in LiveTV.
bool QuickAccessModel::matches(Category category, const Channel& channel)
{
    switch (category) {
    case Movies:
        return groupHas(channel, "movie") || groupHas(channel, "film");
    case Series:
        return groupHas(channel, "series") || groupHas(channel, "tv show");
    case LiveTV:
        return !groupHas(channel, "movie") && !groupHas(channel, "series");
    case Favorites:
        return false;  // not a mark of the item: the user library's list
    }
    return false;
}

void QuickAccessModel::setCategory(int category)
{
    // The range test relies on Movies being the first enumerator and Favorites the last.
    if (category < Movies || category > Favorites || category == m_category)
        return;
    m_category = category;
    emit categoryChanged();
    refresh();
}

void QuickAccessModel::refresh()
{
    m_cards.clear();
    if (m_source && m_category == Favorites) {
        m_cards = m_source->favorites().mid(0, kMaxCards);
    } else if (m_source) {
        const QList<Channel> channels = m_source->channels();
        for (const Channel& channel : channels) {
            if (matches(Category(m_category), channel))
                m_cards.append(channel);
            // Tested after each append, so the scan ends at the twentieth match and the rest of
            // the catalogue is not read.
            if (m_cards.size() == kMaxCards)
                break;
        }
    }
    m_cardMaps.clear();
    // One map per record in the same order: open uses the view's index directly on m_cards.
    for (const Channel& channel : std::as_const(m_cards))
        m_cardMaps.append(
            QVariantMap{{"title", channel.name()}, {"logo", channel.logo().value_or(QString())}});
    emit cardsChanged();
}

void QuickAccessModel::open(int index)
{
    if (index < 0 || index >= m_cards.size())
        return;
    TVServices::instance().openPlayer(QVariant::fromValue(m_cards[index]));
}

}  // namespace zuvelo
