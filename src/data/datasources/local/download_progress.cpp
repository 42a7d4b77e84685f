/*
 * Turns a download's progress record into JSON and back, and derives changed copies of it. A
 * stored object enters through fromJson, is altered only by building new values with copyWith, and
 * leaves through toJson, which uses the same keys. The status travels as text through one name
 * table shared by both directions.
 */
#include "data/datasources/local/download_progress.h"

#include "core/utils/json_fields.h"

namespace zuvelo {

namespace {

using L = QLatin1StringView;

// Indexed by the enumerator's integer value, so the order must match DownloadStatus. These texts
// are also the stored form: after a rename, records holding the old text would read as notStarted.
constexpr const char* kStatusNames[] = {"notStarted", "inProgress", "complete", "failed"};

}  // namespace

QString downloadStatusName(DownloadStatus status)
{
    return QLatin1StringView(kStatusNames[int(status)]);
}

DownloadStatus downloadStatusFromName(QStringView name)
{
    // The match is exact, case included: "complete" matches at i = 2 and gives DownloadStatus(2),
    // while "Complete" falls through to notStarted.
    for (int i = 0; i < int(std::size(kStatusNames)); ++i)
        if (name == QLatin1StringView(kStatusNames[i]))
            return DownloadStatus(i);
    return DownloadStatus::notStarted;
}

DownloadProgress DownloadProgress::copyWith(const QDateTime& now, const Changes& changes) const
{
    Fields fields = m_fields;
    // Only an empty optional keeps the old value; a given 0 counts as a change. With 500 stored, 0
    // gives 0 and an empty one gives 500.
    fields.expectedLive = changes.expectedLive.value_or(fields.expectedLive);
    fields.expectedVod = changes.expectedVod.value_or(fields.expectedVod);
    fields.expectedSeries = changes.expectedSeries.value_or(fields.expectedSeries);
    fields.downloadedLive = changes.downloadedLive.value_or(fields.downloadedLive);
    fields.downloadedVod = changes.downloadedVod.value_or(fields.downloadedVod);
    fields.downloadedSeries = changes.downloadedSeries.value_or(fields.downloadedSeries);
    fields.status = changes.status.value_or(fields.status);
    // An empty optional means no change here, so copyWith can replace the last batch but not clear
    // it.
    if (changes.lastBatchCompleted)
        fields.lastBatchCompleted = changes.lastBatchCompleted;
    fields.lastUpdated = now;
    return DownloadProgress(std::move(fields));
}

DownloadProgress DownloadProgress::fromJson(const QJsonObject& json)
{
    Fields fields;
    fields.expectedLive = json::optInt(json, L("expected_live")).value_or(0);
    fields.expectedVod = json::optInt(json, L("expected_vod")).value_or(0);
    fields.expectedSeries = json::optInt(json, L("expected_series")).value_or(0);
    fields.downloadedLive = json::optInt(json, L("downloaded_live")).value_or(0);
    fields.downloadedVod = json::optInt(json, L("downloaded_vod")).value_or(0);
    fields.downloadedSeries = json::optInt(json, L("downloaded_series")).value_or(0);
    if (const auto status = json::optString(json, L("status")))
        fields.status = downloadStatusFromName(*status);
    fields.lastBatchCompleted = json::optString(json, L("last_batch_completed"));
    // Unlike the counts and the status, this field has no fallback, so a record without it fails
    // to read.
    fields.lastUpdated = json::requireDateTime(json, L("last_updated"));
    return DownloadProgress(std::move(fields));
}

QJsonObject DownloadProgress::toJson() const
{
    return QJsonObject{
        {L("expected_live"), m_fields.expectedLive},
        {L("expected_vod"), m_fields.expectedVod},
        {L("expected_series"), m_fields.expectedSeries},
        {L("downloaded_live"), m_fields.downloadedLive},
        {L("downloaded_vod"), m_fields.downloadedVod},
        {L("downloaded_series"), m_fields.downloadedSeries},
        {L("status"), downloadStatusName(m_fields.status)},
        {L("last_batch_completed"), json::orNull(m_fields.lastBatchCompleted)},
        {L("last_updated"), json::dateTimeValue(m_fields.lastUpdated)},
    };
}

// The timestamp takes part, so copies with equal counts but different update times are unequal.
bool DownloadProgress::operator==(const DownloadProgress& other) const
{
    const Fields& a = m_fields;
    const Fields& b = other.m_fields;
    return a.expectedLive == b.expectedLive && a.expectedVod == b.expectedVod &&
           a.expectedSeries == b.expectedSeries && a.downloadedLive == b.downloadedLive &&
           a.downloadedVod == b.downloadedVod && a.downloadedSeries == b.downloadedSeries &&
           a.status == b.status && a.lastBatchCompleted == b.lastBatchCompleted &&
           a.lastUpdated == b.lastUpdated;
}

}  // namespace zuvelo
