/*
 * Fills one category page's list model from the library source and opens its rows. The setters,
 * loadMore in country mode and the services' changed signal lead to refresh, which reads the whole
 * list again and then appends to the model or replaces it. In named mode loadMore only asks the
 * source for more, and the rows appear with a later refresh.
 */
#include "presentation/screens/library/category_controller.h"

#include "presentation/screens/library/library_rules.h"
#include "presentation/screens/library/library_services.h"
#include "services/navigation/routes.h"

#include <QPointer>
#include <QTimer>

namespace zuvelo {
namespace {

QString textOf(const QVariant& value)
{
    // Only a real string counts; a null, or a number that toString would turn into text, reads as
    // not set.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// Dresses a series as a Channel so that one model can hold the rows of any category.
Channel entryOf(const Series& series)
{
    ChannelFields fields;
    fields.id = series.id();
    fields.name = series.title();
    fields.logo = series.posterUrl();
    fields.group = series.genre();
    fields.episodeCount = series.totalEpisodes();
    return Channel(fields);
}

}  // namespace

CategoryController::CategoryController(QObject* parent)
    : QObject(parent),
      m_services(LibraryServices::instance())
{
    connect(&m_services, &LibraryServices::changed, this, &CategoryController::refresh);
}

void CategoryController::setCategoryName(const QString& name)
{
    m_categoryName = name;
    refresh();
}

void CategoryController::setCountryCode(const QVariant& code)
{
    m_countryCode = code;
    refresh();
}

void CategoryController::setContentType(const QVariant& type)
{
    m_contentType = type;
    refresh();
}

bool CategoryController::countryMode() const
{
    // Both values are needed, so while the page has set just one of them, refresh still goes by
    // the category name.
    return !textOf(m_countryCode).isEmpty() && !textOf(m_contentType).isEmpty();
}

void CategoryController::refresh()
{
    const LibrarySource& source = m_services.source();
    QList<Channel> items;
    if (countryMode()) {
        // Asks from the start each time, with a growing limit: 200 on page 0, 600 on page 2.
        const int limit = (m_currentPage + 1) * kStep;
        const QString type = textOf(m_contentType);
        items = source.channelsByCountryAndType(textOf(m_countryCode), type, limit);
        // Measured before the filter below: 200 entries of which 5 are then removed still mean
        // that more may follow.
        if (items.size() < limit)
            m_hasMore = false;
        if (type == QLatin1StringView("series")) {
            // Entries named like single episodes stay out of a list of series.
            items.removeIf([](const Channel& item) {
                const QString name = item.name().toLower();
                return name.contains(QLatin1StringView("s0")) || name.contains(QLatin1StringView("e0"));
            });
        }
    } else if (m_categoryName == QLatin1StringView("Series")) {
        const QList<Series> series = source.hierarchicalSeries();
        for (qsizetype i = 0; i < std::min<qsizetype>(series.size(), 1000); ++i)
            items.append(entryOf(series.at(i)));
    } else if (m_categoryName == QLatin1StringView("Movies")) {
        items = source.paginatedMovies();
    } else if (m_categoryName == QLatin1StringView("Live TV")) {
        items = source.paginatedLiveTV();
    } else if (!m_categoryName.isEmpty()) {
        items = source.channelsInGroup(m_categoryName);
    }
    // A list that only grew keeps the grid where it is.
    const QList<Channel>& shown = m_items.items();
    // The size test comes first, as std::equal would otherwise read past the end of a shorter
    // list. With a, b shown, a new a, b, c appends c, while a, c replaces the list. Only ids are
    // compared.
    const bool grew = items.size() >= shown.size() &&
                      std::equal(shown.cbegin(), shown.cend(), items.cbegin(),
                                 [](const Channel& a, const Channel& b) { return a.id() == b.id(); });
    if (grew)
        m_items.append(items.mid(shown.size()));
    else
        m_items.setItems(std::move(items));
    emit changed();
}

void CategoryController::loadMore()
{
    if (!countryMode()) {
        LibrarySource& source = m_services.source();
        if (m_categoryName == QLatin1StringView("Movies"))
            source.loadMoreMovies();
        else if (m_categoryName == QLatin1StringView("Live TV"))
            source.loadMoreLiveTV();
        else if (m_categoryName == QLatin1StringView("Series"))
            source.loadMoreSeries();
        return;
    }
    if (m_isLoadingMore || !m_hasMore)
        return;
    m_isLoadingMore = true;
    // Raised before refresh, which works out its limit from it.
    ++m_currentPage;
    refresh();
    // Holds the flag for 100 ms, so repeated calls from a scrolling grid add one page and not
    // several. With this as context the timer is dropped if the controller goes first.
    QTimer::singleShot(100, this, [this] {
        m_isLoadingMore = false;
        emit changed();
    });
}

void CategoryController::open(int row)
{
    if (row < 0 || row >= m_items.count())
        return;
    const Channel item = m_items.at(row);
    // An entry of "Series" that is not a series falls through to the player at the end.
    if (m_categoryName == QLatin1StringView("Series") && library::isSeriesEntry(item)) {
        m_services.openSeries(item);
        return;
    }
    if (m_categoryName == QLatin1StringView("Movies")) {
        m_services.navigator().push(Routes::player,
                                    QVariantMap{{"channel", QVariant::fromValue(item)}, {"type", "movie"}});
        return;
    }
    m_services.navigator().push(Routes::player, QVariant::fromValue(item));
}

}  // namespace zuvelo
