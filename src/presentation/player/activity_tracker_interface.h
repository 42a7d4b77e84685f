#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace zuvelo {

// What the player uses of ActivityTrackerService, which implements it: the viewing record.
class ActivityTrackerInterface {
public:
    virtual ~ActivityTrackerInterface() = default;

    // contentType: "live", "vod" or "series". Answers whether the record was started; never raises.
    virtual QCoro::Task<bool> startWatching(std::optional<QString> category, QString contentId,
                                            QString contentTitle, QString contentType) = 0;
    // Ends the record started last, if any; never raises.
    virtual QCoro::Task<void> stopWatching() = 0;
};

}  // namespace zuvelo
