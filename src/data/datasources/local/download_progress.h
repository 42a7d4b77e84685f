#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace zuvelo {

// The state of a user's last progressive download. The JSON form is the value's name.
enum class DownloadStatus { notStarted, inProgress, complete, failed };

QString downloadStatusName(DownloadStatus status);
// notStarted for a name that matches no value.
DownloadStatus downloadStatusFromName(QStringView name);

// Expected and downloaded counts per kind of a user's last download, kept so that an unfinished
// download can be resumed. Immutable; copyWith makes the changed copies.
class DownloadProgress {
public:
    struct Fields {
        int expectedLive = 0;
        int expectedVod = 0;
        int expectedSeries = 0;
        int downloadedLive = 0;
        int downloadedVod = 0;
        int downloadedSeries = 0;
        DownloadStatus status = DownloadStatus::notStarted;
        std::optional<QString> lastBatchCompleted;  // "live", "vod" or "series"
        QDateTime lastUpdated;
    };
    // The values copyWith may replace; one left empty keeps the stored value.
    struct Changes {
        std::optional<int> expectedLive;
        std::optional<int> expectedVod;
        std::optional<int> expectedSeries;
        std::optional<int> downloadedLive;
        std::optional<int> downloadedVod;
        std::optional<int> downloadedSeries;
        std::optional<DownloadStatus> status;
        std::optional<QString> lastBatchCompleted;
    };

    explicit DownloadProgress(Fields fields) : m_fields(std::move(fields)) {}

    int expectedLive() const { return m_fields.expectedLive; }
    int expectedVod() const { return m_fields.expectedVod; }
    int expectedSeries() const { return m_fields.expectedSeries; }
    int downloadedLive() const { return m_fields.downloadedLive; }
    int downloadedVod() const { return m_fields.downloadedVod; }
    int downloadedSeries() const { return m_fields.downloadedSeries; }
    DownloadStatus status() const { return m_fields.status; }
    const std::optional<QString>& lastBatchCompleted() const { return m_fields.lastBatchCompleted; }
    const QDateTime& lastUpdated() const { return m_fields.lastUpdated; }
    const Fields& fields() const { return m_fields; }

    // A copy with the given values and lastUpdated set to `now`.
    DownloadProgress copyWith(const QDateTime& now, const Changes& changes = {}) const;

    // Absent or null counts read as 0, an unknown status as notStarted; "last_updated" is
    // required. Throws JsonReadError.
    static DownloadProgress fromJson(const QJsonObject& json);
    QJsonObject toJson() const;

    bool operator==(const DownloadProgress& other) const;

private:
    Fields m_fields;
};

}  // namespace zuvelo
