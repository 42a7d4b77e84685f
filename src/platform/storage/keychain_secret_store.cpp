#include "platform/storage/keychain_secret_store.h"

#include "core/logging/log.h"
#include "core/utils/wake_latch.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace zuvelo {

namespace {

// On Linux the keyring is reached over the D-Bus session bus; without one, a keychain call could
// only fail (or, with bus auto-launch, stall), so it is not made.
bool keyringReachable()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
#else
    return true;
#endif
}

}  // namespace

KeychainSecretStore::KeychainSecretStore(QString service, QString fallbackDirectory,
                                         std::chrono::milliseconds timeout)
    : m_service(std::move(service)),
      m_file(std::move(fallbackDirectory)),
      m_timeout(timeout)
{}

void KeychainSecretStore::switchToFile(const QString& reason)
{
    if (m_fallback)
        return;
    m_fallback = true;
    qCWarning(lcStorage).noquote() << "⚠️ No system keyring available (" + reason +
                                          "); secrets are kept in a file readable only by this user";
}

bool KeychainSecretStore::keyringUsable()
{
    if (!m_fallback && !keyringReachable())
        switchToFile(QStringLiteral("no D-Bus session bus"));
    return !m_fallback;
}

QCoro::Task<KeychainSecretStore::Outcome> KeychainSecretStore::run(QKeychain::Job* job, QByteArray* data)
{
    job->setAutoDelete(false);
    // The latch resumes us once, from the event loop, whichever comes first: the job's answer or
    // the time-out. (Awaiting the signal with a time-out could resume twice when both come.)
    WakeLatch latch;
    bool answered = false;
    QObject::connect(job, &QKeychain::Job::finished, &latch, [&answered, &latch] {
        answered = true;
        latch.wake();
    });
    // Started from the event loop, so a job that finishes at once cannot signal before we listen.
    QTimer::singleShot(0, job, &QKeychain::Job::start);
    const bool finished = co_await latch.wait(m_timeout) && answered;
    if (!finished) {
        // It may still answer later; let it clean up after itself then.
        job->setAutoDelete(true);
        switchToFile(QStringLiteral("no answer within %1 ms").arg(m_timeout.count()));
        co_return Outcome::Unavailable;
    }
    job->deleteLater();
    switch (job->error()) {
    case QKeychain::NoError:
        if (data)
            *data = static_cast<QKeychain::ReadPasswordJob*>(job)->binaryData();
        co_return Outcome::Done;
    case QKeychain::EntryNotFound:
        co_return Outcome::NotFound;
    default:
        switchToFile(job->errorString());
        co_return Outcome::Unavailable;
    }
}

QCoro::Task<std::optional<QByteArray>> KeychainSecretStore::read(QString key)
{
    if (keyringUsable()) {
        auto* job = new QKeychain::ReadPasswordJob(m_service);
        job->setKey(key);
        QByteArray data;
        if (co_await run(job, &data) == Outcome::Done)
            co_return data;
    }
    // Not in the keyring: it may have been written to the file while no keyring answered.
    co_return m_file.readNow(key);
}

QCoro::Task<bool> KeychainSecretStore::write(QString key, QByteArray value)
{
    if (keyringUsable()) {
        auto* job = new QKeychain::WritePasswordJob(m_service);
        job->setKey(key);
        job->setBinaryData(value);
        if (co_await run(job, nullptr) == Outcome::Done)
            co_return true;
    }
    co_return m_file.writeNow(key, value);
}

QCoro::Task<bool> KeychainSecretStore::remove(QString key)
{
    bool removed = false;
    if (keyringUsable()) {
        auto* job = new QKeychain::DeletePasswordJob(m_service);
        job->setKey(key);
        removed = co_await run(job, nullptr) != Outcome::Unavailable;
    }
    // A copy may sit in the file from a time without keyring.
    const bool fileRemoved = m_file.removeNow(key);
    co_return removed || fileRemoved;
}

SecretStore& SecretStore::platform()
{
    // A development instance ("Zuvelo-<name>") keeps its secrets apart from the app's.
    const QString application = QCoreApplication::applicationName();
    static KeychainSecretStore store(application.startsWith(QLatin1StringView("Zuvelo-"))
                                         ? QStringLiteral("zuvelo") + application.mid(6)
                                         : QStringLiteral("zuvelo"),
                                     QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    return store;
}

}  // namespace zuvelo
