#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace zuvelo {

// What the player uses of ActivityTrackerService, which implements it: the viewing record.
class ActivityTrackerInterface {
public:
    virtual ~ActivityTrackerInterface() = default;

    // contentType: "live", "vod" or "series". Answers the id of the record it started, none when
    // it started none; never raises.
    virtual QCoro::Task<std::optional<QString>> startWatching(std::optional<QString> category,
                                                              QString contentId, QString contentTitle,
                                                              QString contentType) = 0;
    // Ends that record (a screen ends its own, not one a newer screen has started since); never
    // raises.
    virtual QCoro::Task<void> stopWatching(QString activityId) = 0;
};

}  // namespace zuvelo
