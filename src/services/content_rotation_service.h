#pragma once

#include "core/utils/clock.h"
#include "domain/entities/channel.h"
#include "domain/entities/watch_history.h"
#include "platform/storage/preferences_store.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>

namespace zuvelo {

// One named row of the TV home.
struct RotatedSection {
    QString title;
    QList<Channel> items;
};

// Builds the TV home's named rows from the loaded items, preferring items not shown on earlier
// visits, and remembers what it showed in the preferences store. Holds no state of its own; the
// scans over the catalogue run on a worker thread, the preferences are read and written on the
// caller's.
class ContentRotationService {
public:
    // The store is asked for on each use; without one nothing is remembered.
    using Preferences = std::function<PreferencesStore()>;

    static constexpr int kSectionSize = 15;
    static constexpr int kHistoryWindow = 30;
    static constexpr int kTrendingIds = 30;
    static constexpr int kFirstPassPerGroup = 5;
    static constexpr int kTopUpPerGroup = 7;
    static constexpr int kRememberedIds = 400;
    static constexpr auto kShownKey = "shown_channel_ids_history";
    static constexpr auto kLastRotationKey = "last_content_rotation";

    explicit ContentRotationService(Preferences preferences = {}, const Clock& clock = Clock::system());

    // The sections in order, each at most 15 items; never fails (the fallback sections instead).
    QCoro::Task<QList<RotatedSection>> getRotatedContent(QList<Channel> items, QList<WatchHistory> history);

    // The rotation itself over the given remembered ids; safe on any thread.
    static QList<RotatedSection> rotate(const QList<Channel>& items, const QStringList& historyIds,
                                        const QSet<QString>& shownIds);
    // Two shuffled sections per class (movies, series, live channels); safe on any thread.
    static QList<RotatedSection> fallbackSections(const QList<Channel>& items);

    // The item classes of the rotation.
    static bool isMovie(const Channel& channel);
    static bool isLiveChannel(const Channel& channel);

    // The remembered ids, oldest first; empty on any failure.
    QStringList shownChannelIds() const;
    // Appends the sections' ids as the most recent ones and keeps the last 400.
    void recordShownChannels(const QList<RotatedSection>& sections) const;
    void updateLastRotation() const;

private:
    Preferences m_preferences;
    const Clock* m_clock;
};

}  // namespace zuvelo
