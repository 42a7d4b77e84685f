#pragma once

#include "domain/entities/channel.h"
#include "presentation/screens/tv/live_channel_grid_model.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace zuvelo {

class TVCatalogueSource;

// One entry of the older live TV tab's category column.
struct LiveGroup {
    QString id;    // "all", or the name lower-cased with blanks as "_"
    QString name;  // "All" for the first entry, which the screen translates
    int count = 0;

    bool operator==(const LiveGroup&) const = default;
};

// The older live TV tab's lists: the live items of the catalogue (by their group), their groups
// and the channels of the selected group. Worked out again, off the UI thread, whenever the
// catalogue changes; focus and keys stay in the QML.
class LiveTVTabTVController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList categories READ categories NOTIFY categoriesChanged)
    // Empty while "All" is selected.
    Q_PROPERTY(QString selectedName READ selectedName NOTIFY selectionChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectionChanged)
    Q_PROPERTY(zuvelo::LiveChannelGridModel* channels READ channels CONSTANT)
    // Moves on with every change of the catalogue, so favourite marks are read again.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    struct Lists {
        QList<LiveGroup> groups;
        QList<Channel> shown;
    };

    explicit LiveTVTabTVController(QObject* parent = nullptr);
    LiveTVTabTVController(TVCatalogueSource* source, QObject* parent);

    QVariantList categories() const { return m_categoryMaps; }
    const QList<LiveGroup>& groups() const { return m_groups; }
    QString selectedName() const { return m_selected.value_or(QString()); }
    int selectedIndex() const;
    LiveChannelGridModel* channels() { return &m_grid; }
    int revision() const { return m_revision; }

    // The entry at index becomes the selection ("All" clears it); outside the list ignored.
    Q_INVOKABLE void selectCategory(int index);
    Q_INVOKABLE bool isFavorite(const QString& channelId) const;
    // Opens the player with the card's channel.
    Q_INVOKABLE void openChannel(int index);
    // Opens the live channel detail page of the card's channel.
    Q_INVOKABLE void openDetails(int index);
    // The grid came near its end: the catalogue pages its live list on.
    Q_INVOKABLE void loadMore();

    // The category an item is listed under.
    static QString groupName(const Channel& channel);
    // "All" with every live item, then each group of the live items in code-unit order; and the
    // live items of the selected group (all of them without a selection), in catalogue order.
    static Lists compute(const QList<Channel>& catalogue, const std::optional<QString>& selected);

signals:
    void categoriesChanged();
    void selectionChanged();
    void revisionChanged();
    // The grid shows the lists of the current catalogue and selection.
    void gridUpdated();

private:
    void rebuild();

    QPointer<TVCatalogueSource> m_source;
    LiveChannelGridModel m_grid;
    QList<LiveGroup> m_groups;
    QVariantList m_categoryMaps;
    std::optional<QString> m_selected;
    int m_revision = 0;
    quint64 m_generation = 0;  // an answer for an older catalogue or selection is dropped
};

}  // namespace zuvelo
