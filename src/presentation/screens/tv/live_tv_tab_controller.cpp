/*
 * Loads the live TV tab once, then keeps it in step with the catalogue. The load runs as a chain:
 * a settle delay, a check for live items (by group, then the hosted list, then addresses), the
 * user's country, and last the categories and grid. m_running and m_loaded make sure the chain
 * runs once. Category choices, searches and catalogue changes all end in refreshGrid, which
 * filters the selected category and may do so on a worker thread; a generation number lets only
 * the latest request fill the grid.
 */
#include "presentation/screens/tv/live_tv_tab_controller.h"

#include "presentation/screens/tv/tv_catalogue_source.h"
#include "presentation/screens/tv/tv_content_fetch.h"
#include "presentation/screens/tv/tv_services.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/logging/redact.h"

#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroTask>

#include <algorithm>

namespace zuvelo {
namespace {

bool isAscii(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

}  // namespace

LiveTVTabController::LiveTVTabController(QObject* parent)
    : LiveTVTabController(TVServices::instance().source(), TVServices::instance().contentFetch(), parent)
{}

LiveTVTabController::LiveTVTabController(TVCatalogueSource* source, QObject* parent)
    : LiveTVTabController(source, nullptr, parent)
{}

// Only subscribes to the catalogue. The load starts with load(), or by itself when a change finds
// channels there.
LiveTVTabController::LiveTVTabController(TVCatalogueSource* source, TVContentFetch* fetch, QObject* parent)
    : QObject(parent),
      m_source(source),
      m_fetch(fetch)
{
    if (m_source)
        connect(m_source, &TVCatalogueSource::changed, this, &LiveTVTabController::onSourceChanged);
}

bool LiveTVTabController::showLoading() const
{
    return m_loading || (!m_loaded && m_source && m_source->isLoading());
}

// The grid is refreshed with the default cause, choice, so a new search is not announced as a
// catalogue notice.
void LiveTVTabController::setSearchText(const QString& text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit searchTextChanged();
    refreshGrid();
}

// A negative delay is stored as 0. A timer that is already running keeps the delay it was started
// with.
void LiveTVTabController::setSettleDelay(int ms)
{
    if (ms == m_settleDelay.count())
        return;
    m_settleDelay = std::chrono::milliseconds(std::max(ms, 0));
    emit settleDelayChanged();
}

void LiveTVTabController::load()
{
    if (m_running || m_loaded)
        return;
    // Set before the timer starts, so a second call during the delay returns early.
    m_running = true;
    m_loading = true;
    emit stateChanged();
    QTimer::singleShot(m_settleDelay, this, &LiveTVTabController::afterSettle);
}

void LiveTVTabController::afterSettle()
{
    // Live groups in the catalogue settle the question without a hosted request. Otherwise the
    // hosted list is asked only for a signed-in user, and both ways meet in afterLiveChecked.
    if (liveTVLists().hasLiveGroupItems()) {
        afterLiveChecked(true);
        return;
    }
    qCDebug(lcUi).noquote() << "📺 LiveTVTab: paginatedLiveTV empty, fetching from Supabase directly...";
    const std::optional<QString> userId = m_fetch ? m_fetch->signedInUserId() : std::nullopt;
    if (userId) {
        askHosted(*userId);
        return;
    }
    afterLiveChecked(false);
}

// userId is taken by value because the coroutine can outlive the optional in afterSettle that it
// came from.
QCoro::Task<> LiveTVTabController::askHosted(QString userId)
{
    // Held in the coroutine's own frame, so it can still be tested after the wait, when the
    // controller and its members may be gone.
    QPointer<LiveTVTabController> self(this);
    QPointer<TVContentFetch> fetch = m_fetch;
    bool hasLive = false;
    try {
        const QList<Channel> channels = co_await fetch->fetchLiveChannels(userId);
        hasLive = !channels.isEmpty();
    } catch (const std::exception& e) {
        // A failure leaves hasLive false, so the load goes on to the address fallback instead of
        // stopping.
        qCWarning(lcUi).noquote() << "📺 LiveTVTab: Supabase fetch failed:" << redact(errorText(e));
    }
    if (!self)
        co_return;  // the tab closed meanwhile
    afterLiveChecked(hasLive);
}

// The hosted list only tells whether the tab has anything live: the categories and the grid
// always read the catalogue.
void LiveTVTabController::afterLiveChecked(bool hasLive)
{
    if (!hasLive && m_source && m_source->channelCount() > 0) {
        qCDebug(lcUi).noquote() << "📺 LiveTVTab: Using URL pattern fallback";
        hasLive = liveTVLists().hasLiveAddressItems();
    }
    // The load ends here as loaded, with no categories built and hasContent still false.
    if (!hasLive) {
        finishLoad();
        return;
    }
    QCoro::connect(TVServices::instance().userCountryCode(), this,
                   [this](const std::optional<QString>& code) { afterCountry(code); });
}

void LiveTVTabController::afterCountry(const std::optional<QString>& code)
{
    // " ug " becomes "UG"; a missing or blank code becomes "KE". It must be set before
    // buildCategories, which passes it on to mark the user's country.
    m_userCountry = code && !code->trimmed().isEmpty() ? code->trimmed().toUpper() : QStringLiteral("KE");
    qCDebug(lcUi).noquote() << "📺 LiveTVTab: User country:" << m_userCountry;
    // The order matters: the content check and the grid both read the selected category, so the
    // categories have to exist first.
    buildCategories();
    buildContentRows();
    refreshGrid();
    finishLoad();
}

void LiveTVTabController::finishLoad()
{
    m_running = false;
    m_loading = false;
    m_loaded = true;
    emit stateChanged();
}

void LiveTVTabController::onSourceChanged()
{
    // A change during the load only signals, as m_running blocks a second start.
    if (!m_loaded) {
        emit stateChanged();  // the loading view follows the catalogue's loading flag
        if (!m_running && m_source && !m_source->channels().isEmpty())
            load();
        return;
    }
    // Once loaded, the categories follow the catalogue in place (a download's later batches bring
    // their counts and countries), and so does the grid.
    if (m_hasContent)
        followCategories();
    refreshGrid(KeyedListModel::Cause::notice);
}

void LiveTVTabController::followCategories()
{
    QList<CountryCategory> next = makeCategories();
    if (next == m_categories)
        return;
    // The selection is remembered by id because positions shift: a country at index 2 may stand at
    // 3 once another is added before it, and then selectedIndexChanged is sent too.
    const QString selected = m_selectedIndex >= 0 && m_selectedIndex < m_categories.size()
                                 ? m_categories[m_selectedIndex].id
                                 : QString();
    const auto kept =
        std::find_if(next.cbegin(), next.cend(), [&](const CountryCategory& c) { return c.id == selected; });
    // A country the catalogue no longer has falls back to "All Channels".
    const int index = kept != next.cend() ? int(kept - next.cbegin()) : 0;
    const bool moved = index != m_selectedIndex;
    // List and index are both updated before any signal, so a listener never reads the new list
    // with the old index.
    setCategories(std::move(next));
    m_selectedIndex = index;
    emit categoriesChanged();
    if (moved)
        emit selectedIndexChanged();
}

LiveTVLists LiveTVTabController::liveTVLists() const
{
    return m_source ? m_source->liveTVLists() : LiveTVLists();
}

QList<CountryCategory> LiveTVTabController::makeCategories() const
{
    const TVCatalogueSource* source = m_source;
    return CountryCategories::build(
        source ? source->availableCountries() : QStringList(),
        [source](const QString& code) { return source ? source->channelCountByCountry(code) : 0; },
        liveTVLists().allChannelsCount(), m_userCountry);
}

void LiveTVTabController::buildCategories()
{
    setCategories(makeCategories());
    // Needs at least one category, since std::clamp requires the upper bound not to lie below 0.
    m_selectedIndex = std::clamp(m_selectedIndex, 0, int(m_categories.size()) - 1);
    emit categoriesChanged();
    emit selectedIndexChanged();
}

// Replaces the list and its QML form together, in the same order, so one index fits both.
void LiveTVTabController::setCategories(QList<CountryCategory> categories)
{
    m_categories = std::move(categories);
    m_categoryMaps.clear();
    for (const CountryCategory& c : std::as_const(m_categories))
        m_categoryMaps.append(QVariantMap{{"id", c.id},
                                          {"name", c.name},
                                          {"flag", c.flag.value_or(QString())},
                                          {"isAll", c.isAll},
                                          {"channelCount", c.channelCount},
                                          {"isUserCountry", c.isUserCountry}});
}

// Before the categories are built no index is in range, and the result is empty.
QList<Channel> LiveTVTabController::categoryChannels() const
{
    if (m_selectedIndex < 0 || m_selectedIndex >= m_categories.size())
        return {};
    const CountryCategory& category = m_categories[m_selectedIndex];
    if (category.isAll)
        return liveTVLists().liveChannels();
    return m_source ? m_source->channelsByCountry(category.id.toUpper()) : QList<Channel>();
}

// Judged on the category before the search is applied, so a search without hits leaves hasContent
// true.
void LiveTVTabController::buildContentRows()
{
    const qsizetype count = categoryChannels().size();
    qCDebug(lcUi).noquote() << "📺 LiveTVTab: Got" << count << "channels";
    const bool hasContent = count > 0;
    if (hasContent != m_hasContent) {
        m_hasContent = hasContent;
        emit stateChanged();
    }
}

void LiveTVTabController::selectCategory(int index)
{
    if (index < 0 || index >= m_categories.size())
        return;
    qCDebug(lcUi).noquote() << "📺 LiveTVTab: Selecting country:" << m_categories[index].name;
    // Set before the two calls below, which find their channels through it.
    m_selectedIndex = index;
    emit selectedIndexChanged();
    buildContentRows();
    refreshGrid();
}

void LiveTVTabController::refreshGrid(KeyedListModel::Cause cause)
{
    // Raised on the immediate path as well, so a worker search still running cannot overwrite a
    // newer grid.
    const quint64 generation = ++m_gridGeneration;
    QList<Channel> channels = categoryChannels();
    // With a search text, 5000 channels are filtered on the spot and 5001 go to a worker; without
    // one there is nothing to filter, whatever the size.
    if (m_searchText.isEmpty() || channels.size() <= kSyncSearchLimit) {
        m_grid.setChannels(search(channels, m_searchText), cause);
        emit gridUpdated();
        return;
    }
    // A child of the controller, so it goes when the tab does. It is connected before setFuture so
    // that a quick finish is not missed.
    auto* watcher = new QFutureWatcher<QList<Channel>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, cause] {
        watcher->deleteLater();
        if (generation != m_gridGeneration)
            return;  // a newer category or search has been asked for since
        m_grid.setChannels(watcher->result(), cause);
        emit gridUpdated();
    });
    // The worker gets its own list and text, and search is static, so it touches no member of the
    // controller.
    watcher->setFuture(QtConcurrent::run(&LiveTVTabController::search, std::move(channels), m_searchText));
}

QList<Channel> LiveTVTabController::search(const QList<Channel>& channels, const QString& text)
{
    if (text.isEmpty())
        return channels;
    QList<Channel> result;
    // An ASCII text can be compared with the UTF-8 names byte by byte, without building a
    // lower-case string for each channel. Other texts need the full Unicode lower-casing further
    // down.
    if (isAscii(text)) {
        const QByteArray needle = text.toLower().toLatin1();
        for (const Channel& channel : channels)
            if (LiveTVLists::containsFolded(channel.nameUtf8(), needle))
                result.append(channel);
        return result;
    }
    const QString needle = text.toLower();
    for (const Channel& channel : channels)
        if (channel.name().toLower().contains(needle))
            result.append(channel);
    return result;
}

// The index counts the tiles shown after the search, not the channels of the category.
QVariant LiveTVTabController::channelAt(int index) const
{
    const auto& list = m_grid.channels();
    if (index < 0 || index >= list.size())
        return {};
    return QVariant::fromValue(list[index]);
}

void LiveTVTabController::openChannel(int index)
{
    const int count = m_grid.count();
    if (count == 0)
        return;
    // With 4 tiles, index 9 opens tile 3 and -1 opens tile 0.
    TVServices::instance().openPlayer(channelAt(std::clamp(index, 0, count - 1)));
}

}  // namespace zuvelo
