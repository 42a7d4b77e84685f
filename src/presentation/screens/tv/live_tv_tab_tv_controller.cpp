/*
 * Groups the catalogue's live items and fills a grid with those of the selected group. Each
 * catalogue change or selection goes through rebuild, which hands a copy of the catalogue and the
 * selection to compute on a worker thread and takes the result back through a watcher. The
 * selection is kept as a group name, not a position, so it survives groups being added or removed.
 * Results of an older generation are thrown away, so the lists and the grid come from the latest
 * request.
 */
#include "presentation/screens/tv/live_tv_tab_tv_controller.h"

#include "domain/entities/live_tv_lists.h"
#include "presentation/screens/tv/tv_catalogue_source.h"
#include "presentation/screens/tv/tv_services.h"

#include "core/logging/log.h"

#include <QFutureWatcher>
#include <QMap>
#include <QtConcurrent/QtConcurrentRun>

namespace zuvelo {

LiveTVTabTVController::LiveTVTabTVController(QObject* parent)
    : LiveTVTabTVController(TVServices::instance().source(), parent)
{}

LiveTVTabTVController::LiveTVTabTVController(TVCatalogueSource* source, QObject* parent)
    : QObject(parent),
      m_source(source)
{
    // Gives the column its first entry before any result arrives. It equals what compute returns
    // for an empty catalogue, so such a first result sends no category signals.
    m_categoryMaps.append(QVariantMap{{"id", "all"}, {"name", "All"}, {"count", 0}, {"isAll", true}});
    m_groups.append({QStringLiteral("all"), QStringLiteral("All"), 0});
    if (m_source)
        connect(m_source, &TVCatalogueSource::changed, this, &LiveTVTabTVController::rebuild);
    rebuild();
}

int LiveTVTabTVController::selectedIndex() const
{
    if (!m_selected)
        return 0;
    // Starts at 1 because entry 0 is "All", which is stored as no selection.
    for (qsizetype i = 1; i < m_groups.size(); ++i)
        if (m_groups[i].name == *m_selected)
            return int(i);
    return -1;  // the selected group left the catalogue: no entry is drawn selected
}

void LiveTVTabTVController::selectCategory(int index)
{
    if (index < 0 || index >= m_groups.size())
        return;
    // The name is taken from the groups now shown; rebuild then works out the channels for it.
    m_selected = index == 0 ? std::nullopt : std::optional(m_groups[index].name);
    emit selectionChanged();
    rebuild();
}

bool LiveTVTabTVController::isFavorite(const QString& channelId) const
{
    return m_source && m_source->isFavorite(channelId);
}

void LiveTVTabTVController::openChannel(int index)
{
    if (index < 0 || index >= m_grid.count())
        return;
    TVServices::instance().openPlayer(QVariant::fromValue(m_grid.channels()[index]));
}

void LiveTVTabTVController::openDetails(int index)
{
    if (index < 0 || index >= m_grid.count())
        return;
    TVServices::instance().openPage(QStringLiteral("LiveTVChannelDetailScreen"),
                                    {{"channel", QVariant::fromValue(m_grid.channels()[index])}});
}

void LiveTVTabTVController::loadMore()
{
    if (m_source)
        m_source->loadMoreLiveTV();
}

QString LiveTVTabTVController::groupName(const Channel& channel)
{
    return channel.group().value_or(QStringLiteral("Uncategorized"));
}

// Works on its arguments alone, which lets it run on a worker while the controller goes on
// changing.
LiveTVTabTVController::Lists LiveTVTabTVController::compute(const QList<Channel>& catalogue,
                                                            const std::optional<QString>& selected)
{
    Lists lists;
    QMap<QString, int> counts;  // QString's order is code-unit order
    int live = 0;
    bool allLive = true;
    for (const Channel& channel : catalogue) {
        if (!LiveTVLists::isLiveByGroup(channel)) {
            allLive = false;
            continue;
        }
        // Counted before the selection is looked at, so "All" and every group keep their full
        // counts whichever group is shown.
        ++live;
        const QString group = groupName(channel);
        ++counts[group];
        if (!selected || group == *selected)
            lists.shown.append(channel);
    }
    // A catalogue of live items only is its own list: one shared handle.
    if (!selected && allLive)
        lists.shown = catalogue;
    lists.groups.append({QStringLiteral("all"), QStringLiteral("All"), live});
    // The map's order gives the order of the groups. "UK Sports" gets the id "uk_sports"; names
    // differing only in case share an id, while selection compares the names.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        lists.groups.append(
            {it.key().toLower().replace(QLatin1Char(' '), QLatin1Char('_')), it.key(), it.value()});
    return lists;
}

void LiveTVTabTVController::rebuild()
{
    // Raised at once, without waiting for the worker, so favourite marks are read again even if
    // the groups stay the same.
    ++m_revision;
    emit revisionChanged();
    const quint64 generation = ++m_generation;
    // A QList copy shares its data until one side changes, so this is cheap, and the worker never
    // reads the source itself.
    const QList<Channel> catalogue = m_source ? m_source->channels() : QList<Channel>();
    auto* watcher = new QFutureWatcher<Lists>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != m_generation)
            return;  // the catalogue or the selection changed since
        Lists lists = watcher->result();
        // Unchanged groups leave the column alone. When they change, selectionChanged follows too,
        // because the selected name may now stand at another index or be gone.
        if (lists.groups != m_groups) {
            m_groups = std::move(lists.groups);
            m_categoryMaps.clear();
            for (const LiveGroup& g : std::as_const(m_groups))
                m_categoryMaps.append(QVariantMap{{"id", g.id},
                                                  {"name", g.name},
                                                  {"count", g.count},
                                                  {"isAll", g.id == QLatin1String("all")}});
            emit categoriesChanged();
            emit selectionChanged();
        }
        m_grid.setChannels(std::move(lists.shown));
        emit gridUpdated();
    });
    watcher->setFuture(QtConcurrent::run(&LiveTVTabTVController::compute, catalogue, m_selected));
}

}  // namespace zuvelo
