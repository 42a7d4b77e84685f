#pragma once

#include "domain/entities/live_tv_lists.h"
#include "presentation/screens/tv/country_categories.h"
#include "presentation/screens/tv/live_channel_grid_model.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace zuvelo {

class TVCatalogueSource;
class TVContentFetch;

// The live TV tab's data: the one-time content load, the country categories (their counts and
// countries following the catalogue once loaded with content), the selected category and the
// search, and the grid model they give. Focus and keys stay in the QML.
class LiveTVTabController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(bool showLoading READ showLoading NOTIFY stateChanged)
    Q_PROPERTY(bool hasContent READ hasContent NOTIFY stateChanged)
    Q_PROPERTY(QVariantList categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(QString userCountryCode READ userCountryCode NOTIFY categoriesChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(zuvelo::LiveChannelGridModel* channels READ channels CONSTANT)
    Q_PROPERTY(int settleDelay READ settleDelay WRITE setSettleDelay NOTIFY settleDelayChanged)

public:
    static constexpr qsizetype kSyncSearchLimit = 5000;  // larger lists are searched off the UI thread

    // Reads the catalogue and the fetches of TVServices.
    explicit LiveTVTabController(QObject* parent = nullptr);
    LiveTVTabController(TVCatalogueSource* source, QObject* parent);
    // Without a fetch nothing hosted is asked for.
    LiveTVTabController(TVCatalogueSource* source, TVContentFetch* fetch, QObject* parent);

    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    bool showLoading() const;
    bool hasContent() const { return m_hasContent; }
    QVariantList categories() const { return m_categoryMaps; }
    const QList<CountryCategory>& categoryList() const { return m_categories; }
    int selectedIndex() const { return m_selectedIndex; }
    QString userCountryCode() const { return m_userCountry; }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    LiveChannelGridModel* channels() { return &m_grid; }
    int settleDelay() const { return int(m_settleDelay.count()); }
    void setSettleDelay(int ms);

    // Starts the content load unless one ran or is running.
    Q_INVOKABLE void load();
    // Shows the category's channels; an index outside the list is ignored.
    Q_INVOKABLE void selectCategory(int index);
    // The channel record of a tile, for the player route.
    Q_INVOKABLE QVariant channelAt(int index) const;
    // Opens the player with the tile at index, limited to the last tile; nothing without tiles.
    Q_INVOKABLE void openChannel(int index);

    // Filters channels by name, case-insensitively, in catalogue order.
    static QList<Channel> search(const QList<Channel>& channels, const QString& text);

signals:
    void stateChanged();
    void categoriesChanged();
    void selectedIndexChanged();
    void searchTextChanged();
    void settleDelayChanged();
    // The grid shows the result of the current category and search.
    void gridUpdated();

private:
    // The load's steps, each started when the one before has answered.
    void afterSettle();
    // Whether the signed-in user's hosted live channels hold any; false when nobody is signed in
    // or the fetch fails.
    QCoro::Task<> askHosted(QString userId);
    void afterLiveChecked(bool hasLive);
    void afterCountry(const std::optional<QString>& code);
    void finishLoad();
    void onSourceChanged();
    // The source's lists of its current catalogue; empty without a source.
    LiveTVLists liveTVLists() const;
    QList<CountryCategory> makeCategories() const;
    void setCategories(QList<CountryCategory> categories);
    void buildCategories();
    // The categories of a later catalogue, the selected one kept by its id.
    void followCategories();
    void buildContentRows();
    QList<Channel> categoryChannels() const;
    void refreshGrid(KeyedListModel::Cause cause = KeyedListModel::Cause::choice);

    QPointer<TVCatalogueSource> m_source;
    QPointer<TVContentFetch> m_fetch;
    LiveChannelGridModel m_grid;
    QList<CountryCategory> m_categories;
    QVariantList m_categoryMaps;  // the same, as QML reads it
    int m_selectedIndex = 0;
    QString m_userCountry;
    QString m_searchText;
    bool m_loading = true;
    bool m_loaded = false;
    bool m_running = false;
    bool m_hasContent = false;
    quint64 m_gridGeneration = 0;  // a search answer older than the last request is dropped
    std::chrono::milliseconds m_settleDelay{200};
};

}  // namespace zuvelo
