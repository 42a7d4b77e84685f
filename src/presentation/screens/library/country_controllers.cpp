/*
 * Computes what the country list and the country detail screens show, reading the catalogue
 * through the shared LibraryServices. CountriesController keeps only a sort key and a load-once
 * flag: entries() and open() both rebuild the list through countries(), so a row number means the
 * same in both while the source is unchanged. Opening a row pushes a Country record, the type
 * setCountry() accepts. CountryDetailController caches instead: recount() refills the cards and
 * the total on a new country or a source change, and openCard() looks only in those cards.
 */
#include "presentation/screens/library/country_controllers.h"

#include "core/logging/log.h"
#include "core/utils/country_helper.h"
#include "presentation/screens/library/library_rules.h"
#include "presentation/screens/library/library_services.h"
#include "services/navigation/routes.h"

#include <algorithm>
#include <limits>

namespace zuvelo {

CountriesController::CountriesController(QObject* parent)
    : QObject(parent),
      m_services(LibraryServices::instance())
{
    // Each property is computed or read on demand, so passing the signal on is enough to make QML
    // read them again.
    connect(&m_services, &LibraryServices::changed, this, &CountriesController::changed);
}

void CountriesController::setSortBy(const QString& sortBy)
{
    // An unknown key is stored as it is; countries() then sorts by name.
    if (sortBy == m_sortBy)
        return;
    m_sortBy = sortBy;
    emit changed();
}

QString CountriesController::view() const
{
    const LibrarySource& source = m_services.source();
    // Loaded items win over the loading flag, so a reload in progress leaves the list on screen.
    if (!source.channels().isEmpty())
        return QStringLiteral("list");
    return source.isLoading() ? QStringLiteral("loading") : QStringLiteral("empty");
}

double CountriesController::loadingProgress() const
{
    return m_services.source().loadingProgress();
}

QString CountriesController::loadingMessage() const
{
    return m_services.source().loadingMessage();
}

// Empty, without even the "ALL" row, while no channels are loaded.
QList<Country> CountriesController::countries() const
{
    const LibrarySource& source = m_services.source();
    if (source.channels().isEmpty())
        return {};
    QList<Country> sorted;
    for (const QString& code : source.availableCountries()) {
        const int count = source.channelCountByCountry(code);
        if (count > 0)
            sorted.append({code, CountryHelper::codeToName(code), CountryHelper::codeToFlag(code), count});
    }
    if (m_sortBy == QLatin1StringView("region")) {
        // Names break ties inside a region. Regions compare as text, so "Other" falls between
        // "Oceania" and nothing else of the known names.
        std::ranges::stable_sort(sorted, [](const Country& a, const Country& b) {
            const QString ra = library::regionOf(a.countryCode);
            const QString rb = library::regionOf(b.countryCode);
            return ra != rb ? ra < rb : a.name < b.name;
        });
    } else if (m_sortBy == QLatin1StringView("channels")) {
        // Largest first. The sort is stable, so equal counts keep the source's code order: DE and
        // FR with 10 items each stay DE, FR.
        std::ranges::stable_sort(
            sorted, [](const Country& a, const Country& b) { return a.channelCount > b.channelCount; });
    } else {
        std::ranges::stable_sort(sorted, [](const Country& a, const Country& b) { return a.name < b.name; });
    }
    // Added after the sort, so that it stays at row 0 whatever the sort key.
    sorted.prepend({QStringLiteral("ALL"), QStringLiteral("All Countries"), QStringLiteral("🌍"),
                    source.channelCountByCountry(QStringLiteral("ALL"))});
    return sorted;
}

QVariantList CountriesController::entries() const
{
    QVariantList entries;
    for (const Country& country : countries()) {
        entries.append(QVariantMap{{"code", country.countryCode},
                                   {"name", country.name},
                                   {"flag", country.flag},
                                   {"count", country.channelCount}});
    }
    return entries;
}

void CountriesController::start()
{
    if (m_hasTriggeredLoad)
        return;
    // Set before the check below, so a first call that finds channels also uses up the one load.
    m_hasTriggeredLoad = true;
    if (m_services.source().channels().isEmpty())
        m_services.source().smartLoadUserContent();
}

// The row indexes the list as sorted now, with row 0 giving "/country/ALL". Rows out of range do
// nothing.
void CountriesController::open(int row)
{
    const QList<Country> list = countries();
    if (row < 0 || row >= list.size())
        return;
    const Country country = list.at(row);
    qCDebug(lcUi).noquote() << "🌍 Opening the country" << country.countryCode;
    m_services.navigator().push(QStringLiteral("/country/") + country.countryCode,
                                QVariant::fromValue(country));
}

CountryDetailController::CountryDetailController(QObject* parent)
    : QObject(parent),
      m_services(LibraryServices::instance())
{
    connect(&m_services, &LibraryServices::changed, this, &CountryDetailController::recount);
}

void CountryDetailController::setCountry(const QVariant& country)
{
    // Only a real Country record is taken. A map such as those in entries() is ignored, with no
    // signal.
    if (country.metaType() != QMetaType::fromType<Country>())
        return;
    m_country = country.value<Country>();
    recount();
}

// Counts through uncapped queries, then emits changed() even when the numbers are the same,
// because setCountry() relies on it to announce the new country.
void CountryDetailController::recount()
{
    const LibrarySource& source = m_services.source();
    constexpr int kAll = std::numeric_limits<int>::max();
    const QString& code = m_country.countryCode;
    const QList<Channel> live = source.channelsByCountryAndType(code, QStringLiteral("live"), kAll);
    // Radio has no type of its own: it is a live item whose group contains "radio" in any letter
    // case.
    const int radio = int(std::ranges::count_if(live, [](const Channel& item) {
        return item.groupUtf8().toString().contains(QLatin1StringView("radio"), Qt::CaseInsensitive);
    }));
    const int movies = int(source.channelsByCountryAndType(code, QStringLiteral("movie"), kAll).size());
    const int series = int(source.channelsByCountryAndType(code, QStringLiteral("series"), kAll).size());
    struct Card {
        const char* key;
        int count;
        const char* color;
        const char* type;
    };
    // Radio items are taken off the live card so that none counts twice: 100 live items with 12
    // radio ones give 88 and 12. Both cards carry the type "live".
    const Card cards[] = {{"live", int(live.size()) - radio, "#E53935", "live"},
                          {"radio", radio, "#FB8C00", "live"},
                          {"movies", movies, "#5E35B1", "movie"},
                          {"series", series, "#00897B", "series"}};
    m_cards.clear();
    for (const Card& card : cards) {
        if (card.count > 0)
            m_cards.append(QVariantMap{
                {"key", card.key}, {"count", card.count}, {"color", card.color}, {"contentType", card.type}});
    }
    // The live list still includes radio here, so radio is not added again: 100 live, 30 movies
    // and 5 series give 135.
    m_itemsAvailable = int(live.size()) + movies + series;
    emit changed();
}

void CountryDetailController::openCard(const QString& key, const QString& title)
{
    // Cards with a count of zero were left out by recount(), so their keys match nothing and open
    // nothing.
    for (const QVariant& value : std::as_const(m_cards)) {
        const QVariantMap card = value.toMap();
        if (card.value("key").toString() != key)
            continue;
        m_services.navigator().push(Routes::category,
                                    QVariantMap{{"categoryName", m_country.flag + u' ' + title},
                                                {"countryCode", m_country.countryCode},
                                                {"contentType", card.value("contentType")}});
        return;
    }
}

}  // namespace zuvelo
