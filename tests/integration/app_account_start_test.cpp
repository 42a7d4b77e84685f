// The start of the real root for a signed-in account against the development stack: the splash
// reads the account row from the server, and the catalogue follows the account's playlist
// credentials as they stand there (an Xtream Codes account alone, then another user of the
// provider).
#include "app/app.h"
#include "core/qml/root_instance.h"
#include "data/datasources/local/last_account_row.h"
#include "data/datasources/local/local_cache_service.h"
#include "data/datasources/local/local_storage.h"
#include "platform/hosted/hosted_backend_client.h"
#include "presentation/screens/splash/splash_controller.h"

#include "support/log_capture.h"
#include "support/stack_settings.h"
#include "support/throwaway_home.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <stdexcept>

using namespace zuvelo;

namespace {

// The private stack of this run, and the IPTV provider's accounts its settings name.
QHash<QString, QString> stackSettings()
{
    return readStackSettings(qEnvironmentVariable("ZUVELO_DEVSTACK_ENV"));
}
QHash<QString, QString> providerSettings()
{
    return readStackSettings(QStringLiteral(ZUVELO_DEVSTACK_SETTINGS));
}

// One statement on the stack's database, behind the service's back, as its operator would.
QVariant sql(const QString& statement, const QVariantList& params)
{
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("stack"), false);
    if (!db.isValid()) {
        const QUrl url(stackSettings().value(QStringLiteral("DATABASE_URL")));
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("stack"));
        db.setHostName(url.host());
        db.setPort(url.port());
        db.setUserName(url.userName());
        db.setPassword(url.password());
        db.setDatabaseName(url.path().mid(1));
    }
    if (!db.isOpen() && !db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    QSqlQuery query(db);
    query.prepare(statement);
    for (const QVariant& param : params)
        query.addBindValue(param);
    if (!query.exec())
        throw std::runtime_error(query.lastError().text().toStdString());
    return query.next() ? query.value(0) : QVariant();
}

const QString kPassword = QStringLiteral("secret-pass-1");

// A confirmed, active account whose playlist is the provider's Xtream Codes account `user`
// alone (no playlist address), its credentials set a day ago. Answers its e-mail address.
QString createXtreamAccount(const QString& user, const QString& password)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString email = QStringLiteral("xtream-%1@example.test").arg(id.left(8));
    sql(QStringLiteral("insert into auth.users (id, email, encrypted_password, email_confirmed_at, "
                       "raw_user_meta_data) values (?::uuid, ?, crypt(?, gen_salt('bf', 8)), now(), '{}')"),
        {id, email, kPassword});
    sql(QStringLiteral(
            "insert into public.users (id, auth_id, email, name, status, credentials, "
            "credentials_updated_at, created_at) values (?::uuid, ?::uuid, ?, 'Xtream Viewer', 'active', "
            "jsonb_build_object('xtream_codes', jsonb_build_object('server_url', ?::text, "
            "'username', ?::text, 'password', ?::text), 'provider', 'devstack', 'added_by', 'admin', "
            "'added_at', '2026-01-01T00:00:00Z'), now() - interval '1 day', now() - interval '30 days') "
            "on conflict (id) do update set status = excluded.status, credentials = excluded.credentials, "
            "credentials_updated_at = excluded.credentials_updated_at"),
        {id, id, email, stackSettings().value(QStringLiteral("IPTV_URL")), user, password});
    return email;
}

// The administrator gives the account another user of the provider, stamped now.
void changeXtreamUser(const QString& email, const QString& user, const QString& password)
{
    sql(QStringLiteral(
            "update public.users set credentials = jsonb_set(jsonb_set(credentials, "
            "'{xtream_codes,username}', to_jsonb(?::text)), '{xtream_codes,password}', to_jsonb(?::text)), "
            "credentials_updated_at = now() where email = ?"),
        {user, password, email});
}

template <typename T> T run(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// Signs the account in once, as its sign-in form would; later starts find the stored session.
void signIn(const QString& email)
{
    MyApp root(*qGuiApp);
    ASSERT_FALSE(root.bringUp().has_value());
    run(root.backend().auth().signInWithPassword(email, kPassword));
    ASSERT_TRUE(root.backend().auth().isSignedIn());
}

// A new account of the provider's demo user, signed in on this device.
void signInNewAccount(QString& email)
{
    const auto provider = providerSettings();
    email = createXtreamAccount(provider.value(QStringLiteral("XTREAM_USER")),
                                provider.value(QStringLiteral("XTREAM_PASSWORD")));
    ASSERT_NO_FATAL_FAILURE(signIn(email));
}

// One start of the app from its splash, until the splash has gone home and `done` holds.
void startUntil(LogCapture& log, const QString& done)
{
    const qsizetype before = log.lines().filter(done).size();
    MyApp root(*qGuiApp);
    ASSERT_FALSE(root.bringUp().has_value());
    root.showFirstPage();
    // What the splash page does once it is built (no window is shown here).
    SplashController* splash = RootInstance<SplashController>::get();
    ASSERT_NE(splash, nullptr);
    splash->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.lines().filter(done).size() > before; }, 60'000))
        << done.toStdString();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return root.router().location().startsWith(QStringLiteral("/home")); }, 20'000))
        << root.router().location().toStdString();
}

// The stream addresses of the account's catalogue as this device keeps it.
QStringList cachedAddresses(const QString& email)
{
    LocalStorage storage;
    run(storage.init());
    LocalCacheService cache(storage);
    run(cache.initialize());
    const QString userId =
        sql(QStringLiteral("select id::text from public.users where email = ?"), {email}).toString();
    QStringList addresses;
    for (const Channel& item : run(cache.getChannels(userId)))
        addresses.append(item.url());
    return addresses;
}

int count(const LogCapture& log, const QString& text)
{
    return int(log.lines().filter(text).size());
}

}  // namespace

// The account's Xtream Codes user changes on the server: the next start shows the new user's
// catalogue, not the one cached for the earlier user, and the start after it shows that from
// the cache without downloading again.
TEST(AppAccountStart, ChangedXtreamCredentialsBringTheNewCatalogueAtTheNextStart)
{
    QString email;
    ASSERT_NO_FATAL_FAILURE(signInNewAccount(email));
    const auto provider = providerSettings();
    LogCapture log;
    const QString downloaded = QStringLiteral("Catalogue download complete and cached");
    ASSERT_NO_FATAL_FAILURE(startUntil(log, downloaded));
    ASSERT_NO_FATAL_FAILURE(
        startUntil(log, QStringLiteral("The shown catalogue is of the account's playlist")));
    EXPECT_EQ(count(log, QStringLiteral("CACHE HIT")), 1);
    const QString oldUser = QStringLiteral("/live/%1/").arg(provider.value(QStringLiteral("XTREAM_USER")));
    EXPECT_GT(cachedAddresses(email).filter(oldUser).size(), 0);

    const QString newUser = provider.value(QStringLiteral("XTREAM_SLOW_USER"));
    changeXtreamUser(email, newUser, provider.value(QStringLiteral("XTREAM_SLOW_PASSWORD")));
    ASSERT_NO_FATAL_FAILURE(startUntil(log, downloaded));
    EXPECT_EQ(count(log, QStringLiteral("The cached catalogue belongs to another playlist")), 1);
    const QStringList addresses = cachedAddresses(email);
    EXPECT_GT(addresses.filter(QStringLiteral("/live/%1/").arg(newUser)).size(), 0);
    EXPECT_EQ(addresses.filter(oldUser).size(), 0);

    // The credential check reports the change once; what is shown is of it already.
    ASSERT_NO_FATAL_FAILURE(
        startUntil(log, QStringLiteral("The shown catalogue is of the account's playlist")));
    EXPECT_EQ(count(log, QStringLiteral("Credentials updated on server")), 1);
    EXPECT_EQ(count(log, QStringLiteral("CACHE HIT")), 2);
    EXPECT_EQ(count(log, QStringLiteral("Starting progressive playlist download")), 2);
}

// A device that keeps no copy of the account row (its store was set aside, or the key that opens
// the copy is gone) while the server answers: the splash reads the row and starts from the cache.
TEST(AppAccountStart, WithNoKeptAccountRowTheSplashReadsTheRowAndStartsFromTheCache)
{
    QString email;
    ASSERT_NO_FATAL_FAILURE(signInNewAccount(email));
    LogCapture log;
    ASSERT_NO_FATAL_FAILURE(startUntil(log, QStringLiteral("Catalogue download complete and cached")));
    {
        LocalStorage storage;
        run(storage.init());
        storage.preferences().remove(QString::fromLatin1(LastAccountRow::kKey));
    }
    ASSERT_NO_FATAL_FAILURE(startUntil(log, QStringLiteral("CACHE HIT")));
    EXPECT_EQ(count(log, QStringLiteral("server cannot be reached")), 0);
    EXPECT_EQ(count(log, QStringLiteral("account not found in database")), 0);
}

int main(int argc, char** argv)
{
    QTemporaryDir home;
    useThrowawayHome(home);
    const auto settings = stackSettings();
    pointTheAppAtTheStack(settings);
    qputenv("ZUVELO_CONNECTIVITY_PROBES", (settings.value("BACKEND_URL") + "/health").toUtf8());
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("ZuveloAccountStartTest"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
