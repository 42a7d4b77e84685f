#pragma once

#include "domain/entities/channel.h"

#include <QList>

namespace zuvelo {

// Adds items to a summary's live, vod and series counts; an item without a kind counts as
// `whenNone`.
template <typename Summary>
void countContentTypes(Summary& summary, const QList<Channel>& items, ContentType whenNone)
{
    for (const Channel& item : items) {
        switch (item.contentType().value_or(whenNone)) {
        case ContentType::live:
            ++summary.live;
            break;
        case ContentType::vod:
            ++summary.vod;
            break;
        case ContentType::series:
            ++summary.series;
            break;
        }
    }
}

}  // namespace zuvelo
