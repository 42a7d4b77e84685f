#include "fault_book.h"

namespace zuvelo::devstack {

namespace {

// The paths a fault may be set on: the service API, and the refresh grant of the auth server.
const QString kRefreshPath = QStringLiteral("/auth/v1/token");

}  // namespace

std::optional<QString> FaultBook::set(const QJsonObject& request)
{
    const QString path = request.value("path").toString();
    const bool api = path.startsWith(QLatin1String("/api/"));
    if (!api && path != kRefreshPath)
        return QStringLiteral("path must begin with /api/ or be /auth/v1/token");
    const QString modeName = request.value("mode").toString(QStringLiteral("status"));
    Fault fault;
    if (modeName == QLatin1String("hang"))
        fault.mode = Mode::Hang;
    else if (modeName == QLatin1String("drop"))
        fault.mode = Mode::Drop;
    else if (modeName != QLatin1String("status"))
        return QStringLiteral("mode must be status, hang or drop");
    if (api && fault.mode != Mode::Status)
        return QStringLiteral("/api/ paths take status faults only");
    fault.status = request.value("status").toInt(500);
    fault.remaining = request.value("count").toInt(1);
    const QString k = key(path, request.value("userId").toString());
    if (fault.remaining <= 0)
        m_faults.remove(k);
    else
        m_faults.insert(k, fault);
    return std::nullopt;
}

std::optional<FaultBook::Fault> FaultBook::take(const QString& path, const QString& userId)
{
    auto it = m_faults.end();
    if (!userId.isEmpty())
        it = m_faults.find(key(path, userId));
    if (it == m_faults.end())
        it = m_faults.find(key(path, QString()));
    if (it == m_faults.end())
        return std::nullopt;
    const Fault fault = *it;
    if (--it->remaining <= 0)
        m_faults.erase(it);
    return fault;
}

}  // namespace zuvelo::devstack
