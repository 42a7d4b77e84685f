/*
 * Keeps the touch home page filled. runLoad starts the catalogue load, waits for it in short timed
 * steps and copies capped rows through takeLists; the hero timer then rotates over the first
 * movies and live items of those rows. Later catalogue notifications refresh the same rows through
 * onCatalogueChanged. When a load ends empty without an error, a second timer polls for playlist
 * credentials and starts a forced load once they appear. The coroutines and timers share the
 * member state, so runLoad and pollCredentials hold a QPointer to the controller and test it after
 * waiting.
 */
#include "presentation/screens/touch/touch_home_controller.h"

#include "core/error/exceptions.h"
#include "core/logging/log.h"
#include "core/logging/redact.h"
#include "core/utils/country_helper.h"
#include "domain/entities/series.h"
#include "presentation/screens/touch/touch_services.h"

#include <QElapsedTimer>

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <chrono>
#include <memory>

namespace zuvelo {
namespace {

// Flattens a series into the fields a card reads; a missing poster or year becomes an empty
// string. The "record" entry carries the whole Series, the type TouchServices::openSeriesDetail
// insists on.
QVariantMap describeSeries(const Series& series)
{
    return {{QStringLiteral("title"), series.title()},
            {QStringLiteral("posterUrl"), series.posterUrl().value_or(QString())},
            {QStringLiteral("seasons"), series.totalSeasons()},
            {QStringLiteral("year"), series.releaseYear().value_or(QString())},
            {QStringLiteral("record"), QVariant::fromValue(series)}};
}

}  // namespace

TouchHomeController::TouchHomeController(QObject* parent)
    : QObject(parent),
      m_services(TouchServices::instance())
{
    connect(&m_heroTimer, &QTimer::timeout, this, &TouchHomeController::advanceHero);
    connect(&m_credentialsTimer, &QTimer::timeout, this, [this] {
        // A read can take longer than the poll interval. Ticks that arrive meanwhile are dropped,
        // so two reads never overlap and a slow one counts once.
        if (!m_reading)
            pollCredentials();
    });
}

TouchHomeController::~TouchHomeController() = default;

int TouchHomeController::heroCount() const
{
    // Must agree with the size of heroList, which cuts at the same limits: 30 movies and 3 live
    // items give 10 + 3 = 13.
    return int(std::min<qsizetype>(m_movies.size(), kHeroMovies) +
               std::min<qsizetype>(m_live.size(), kHeroLive));
}

QVariantList TouchHomeController::heroList() const
{
    QVariantList hero = m_movies.mid(0, kHeroMovies);
    hero.append(m_live.mid(0, kHeroLive));
    return hero;
}

QVariantMap TouchHomeController::hero() const
{
    const QVariantList hero = heroList();
    if (hero.isEmpty())
        return {};
    // The lists can shrink after the index was set, so it is wrapped on reading: index 12 with 4
    // entries left shows entry 0. The empty case returns earlier because the modulo would divide
    // by zero.
    return hero.at(m_heroIndex % hero.size()).toMap();
}

void TouchHomeController::start()
{
    if (m_started)
        return;
    m_started = true;
    // The load returns here at its first wait, so the connection below is made while the catalogue
    // may still be loading and its later notifications are received.
    loadContent(false);
    if (TVCatalogueSource* source = m_services.source())
        connect(source, &TVCatalogueSource::changed, this, &TouchHomeController::onCatalogueChanged);
}

void TouchHomeController::loadContent(bool forceRefresh)
{
    runLoad(forceRefresh);
}

QCoro::Task<> TouchHomeController::runLoad(bool forceRefresh)
{
    // The controller can be destroyed while this coroutine is suspended. Members may be touched
    // after a co_await only once self has been tested.
    QPointer<TouchHomeController> self(this);
    const auto step = std::chrono::milliseconds(m_waitStepMs);
    m_isLoading = true;
    m_noPlaylist = false;
    m_error.reset();
    m_errorKey.clear();
    m_errorDetail.clear();
    m_loadFailed = false;
    emit stateChanged();
    try {
        // Held weakly because the source can also vanish during a wait; the loops below test it
        // again on each pass.
        QPointer<TVCatalogueSource> source = m_services.source();
        TouchSession* session = m_services.session();
        if (!source)
            throw std::runtime_error("no catalogue");
        // A catalogue that already has channels is reused as it stands unless the caller forces a
        // refresh.
        if (session && (source->channelCount() == 0 || forceRefresh)) {
            // The load goes on in the background past the time-out; this screen only stops
            // waiting for it.
            auto done = std::make_shared<bool>(false);
            // The lambda captures nothing and takes its values as parameters, which are copied
            // into the coroutine frame. Captures would live in the temporary closure, which is
            // gone once this statement ends, while the load is still running. The shared flag
            // likewise outlives this function if the wait times out or the controller is
            // destroyed.
            [](TouchSession* loader, bool force, std::shared_ptr<bool> finished) -> QCoro::Task<> {
                try {
                    co_await loader->smartLoadUserContent(force);
                } catch (const std::exception& e) {
                    // The exception stops here and the flag is still set afterwards, so a failed
                    // load ends the wait at once. Whether the page shows a failure is decided
                    // later from catalogueError.
                    qCWarning(lcUi).noquote()
                        << "⚠️ TouchHome: content load failed:" << redact(errorText(e));
                }
                *finished = true;
            }(session, forceRefresh, done);
            QElapsedTimer waited;
            waited.start();
            // Waits at most m_loadTimeoutMs, 90 seconds by default, checking the flag every 200
            // ms. Sleeping instead of blocking keeps the event loop, and so the load itself,
            // running.
            while (!*done && waited.elapsed() < m_loadTimeoutMs) {
                co_await QCoro::sleepFor(step);
                if (!self)
                    co_return;
            }
            if (!*done)
                qCWarning(lcUi) << "⚠️ TouchHome: content load still running, going on";
        }
        // Covers a load that was started elsewhere or outlived the time-out above: 60 steps of 200
        // ms, about 12 seconds by default.
        for (int i = 0; i < kLoadingWaitSteps && source && source->isLoading(); ++i) {
            co_await QCoro::sleepFor(step);
            if (!self)
                co_return;
        }
        // An account without a playlist brings no content to wait for: the page says so at
        // once, and the credentials wait below still picks up a playlist assigned meanwhile.
        m_noPlaylist = source && !source->isLoading() && source->accountWithoutPlaylist();
        // Channels may appear a little after loading ends, so up to 150 steps (30 seconds by
        // default) are allowed for them. A reported catalogue error ends the wait early, since
        // nothing more is expected then.
        for (int i = 0; !m_noPlaylist && i < kContentWaitSteps && source && source->channelCount() == 0;
             ++i) {
            co_await QCoro::sleepFor(step);
            if (!self)
                co_return;
            if (!m_services.catalogueError().isEmpty())
                break;
        }
        // Runs even after a time-out or an error, so whatever did arrive is shown. The emptiness
        // test below relies on these fresh lists.
        takeLists();
        if (m_noPlaylist)
            qCDebug(lcUi) << "📋 TouchHome: the account has no playlist yet";
        const bool empty = m_live.isEmpty() && m_movies.isEmpty() && m_series.isEmpty();
        // Nothing came and the catalogue says why: the provider failed, so this is no empty
        // library and no playlist to wait for. The page says so and offers to load again.
        const QString failure = empty && !m_noPlaylist ? m_services.catalogueError() : QString();
        if (!failure.isEmpty()) {
            // The text is redacted before it is stored because both the page and the log show it.
            m_errorDetail = redact(failure);
            m_error = m_errorDetail;
            m_errorKey = QStringLiteral("home.load_failed_text");
            m_loadFailed = true;
            qCWarning(lcUi).noquote() << "⚠️ TouchHome: the catalogue could not be loaded:" << m_errorDetail;
        } else {
            qCDebug(lcUi).noquote() << "✅ TouchHome: content ready:" << m_live.size() << "live,"
                                    << m_movies.size() << "movies," << m_series.size() << "series";
        }
        m_isLoading = false;
        emit stateChanged();
        startHeroRotation();
        // Only an empty result without a reported failure leads to polling. This includes an
        // account without a playlist, since one may still be assigned.
        if (empty && failure.isEmpty())
            checkAndWaitForCredentials();
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        m_errorDetail = redact(errorText(e));
        m_error = QStringLiteral("Failed to load content: ") + m_errorDetail;
        m_errorKey = QStringLiteral("touch.load_failed_detail");
        m_isLoading = false;
        emit stateChanged();
    }
}

void TouchHomeController::takeLists()
{
    QVariantList live;
    QVariantList movies;
    QVariantList series;
    if (TVCatalogueSource* source = m_services.source()) {
        const QList<Channel> channels = source->channels();
        for (const Channel& channel : channels) {
            // One full list does not end the scan: with 50 live items found it goes on until there
            // are 50 movies too or the channels run out. Items that are neither live nor vod,
            // including those without a type, go into neither list.
            if (live.size() >= kLiveLimit && movies.size() >= kMovieLimit)
                break;
            const auto type = channel.contentType();
            if (type == ContentType::live && live.size() < kLiveLimit)
                live.append(describeChannel(channel));
            else if (type == ContentType::vod && movies.size() < kMovieLimit)
                movies.append(describeChannel(channel));
        }
        const QList<Series> all = source->hierarchicalSeries();
        for (qsizetype i = 0; i < std::min<qsizetype>(all.size(), kSeriesLimit); ++i)
            series.append(describeSeries(all.at(i)));
    }
    // The rows are built aside and replaced together before either signal, so a listener never
    // sees a mix of old and new. Without a source all three become empty.
    m_live = std::move(live);
    m_movies = std::move(movies);
    m_series = std::move(series);
    emit listsChanged();
    emit heroChanged();
}

void TouchHomeController::refreshContentLists()
{
    takeLists();
    // The lists grow as the catalogue arrives (channels first, films later).
    qCDebug(lcUi).noquote() << "✅ TouchHome: lists updated:" << m_live.size() << "live," << m_movies.size()
                            << "movies," << m_series.size() << "series";
    // Another load of the catalogue went through after all: the failure no longer holds.
    if (m_loadFailed && !(m_live.isEmpty() && m_movies.isEmpty() && m_series.isEmpty())) {
        m_loadFailed = false;
        m_error.reset();
        m_errorKey.clear();
        m_errorDetail.clear();
    }
    // This can run while runLoad is still suspended; the loading state then ends as soon as there
    // are items to show.
    m_isLoading = false;
    emit stateChanged();
    // Restarting a running timer would begin its interval again, and frequent catalogue changes
    // could then keep the hero from ever advancing.
    if (!m_heroTimer.isActive())
        startHeroRotation();
}

void TouchHomeController::onCatalogueChanged()
{
    // Notifications during loading or with an empty catalogue are ignored, so the rows on screen
    // stay as they are until there is something to replace them with.
    TVCatalogueSource* source = m_services.source();
    if (source && !source->isLoading() && source->channelCount() > 0)
        refreshContentLists();
}

void TouchHomeController::startHeroRotation()
{
    m_heroTimer.start(m_heroIntervalMs);
    emit stateChanged();
}

void TouchHomeController::advanceHero()
{
    const int count = heroCount();
    if (count == 0)
        return;
    // Wraps at the current count: with 15 entries, index 14 is followed by 0.
    m_heroIndex = (m_heroIndex + 1) % count;
    emit heroChanged();
}

QVariantList TouchHomeController::countries() const
{
    struct Entry {
        QString code;
        int count;
    };
    QList<Entry> entries;
    if (TVCatalogueSource* source = m_services.source()) {
        for (const QString& code : source->availableCountries()) {
            const int count = source->channelCountByCountry(code);
            if (count > 0)
                entries.append({code, count});
        }
    }
    // A stable sort keeps the source's order among equal counts. Counts A 7, B 40, C 0, D 40 give
    // B, D, A, as C was dropped above; countryTotal then returns 3.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.count > b.count; });
    QVariantList out;
    for (qsizetype i = 0; i < std::min<qsizetype>(entries.size(), kCountryLimit); ++i) {
        const Entry& e = entries.at(i);
        out.append(QVariantMap{{QStringLiteral("code"), e.code},
                               {QStringLiteral("name"), CountryHelper::codeToName(e.code)},
                               {QStringLiteral("flag"), CountryHelper::codeToFlag(e.code)},
                               {QStringLiteral("count"), e.count}});
    }
    return out;
}

// Applies the same filter as countries() but not its limit, so the page can tell how many are left
// out.
int TouchHomeController::countryTotal() const
{
    int total = 0;
    if (TVCatalogueSource* source = m_services.source())
        for (const QString& code : source->availableCountries())
            total += source->channelCountByCountry(code) > 0 ? 1 : 0;
    return total;
}

void TouchHomeController::checkAndWaitForCredentials()
{
    TouchSession* session = m_services.session();
    TVCatalogueSource* source = m_services.source();
    // pollCredentials uses the session without testing it, so polling must not start without one.
    if (!session || !session->isSignedIn() || !source || source->channelCount() > 0)
        return;
    qCDebug(lcUi) << "⏳ TouchHome: waiting for playlist credentials";
    m_waitingForCredentials = true;
    m_credentialReads = 0;
    // The first read comes one interval from now, not at once. With 12 reads every 5 seconds the
    // wait lasts about a minute.
    m_credentialsTimer.start(m_pollIntervalMs);
    emit stateChanged();
}

QCoro::Task<> TouchHomeController::pollCredentials()
{
    QPointer<TouchHomeController> self(this);
    ++m_credentialReads;
    bool assigned = false;
    m_reading = true;
    try {
        assigned = co_await m_services.session()->hasPlaylistCredentials();
    } catch (const std::exception& e) {
        // Only whether it failed: the row holds the playlist address.
        qCWarning(lcUi) << "⚠️ TouchHome: credentials check failed";
        // A failed read counts as "not assigned" and uses up one of the allowed reads, so a
        // lasting error cannot keep the polling going forever.
        Q_UNUSED(e);
    }
    if (!self)
        co_return;
    m_reading = false;
    if (assigned) {
        qCDebug(lcUi) << "✅ TouchHome: playlist credentials assigned, reloading";
        // Stopped before the reload, which can take far longer than one interval; further ticks
        // would start more reads and reloads beside it.
        m_credentialsTimer.stop();
        co_await runLoad(true);
        if (!self)
            co_return;
        m_waitingForCredentials = false;
        emit stateChanged();
        co_return;
    }
    emit stateChanged();
    if (m_credentialReads >= kCredentialReads) {
        m_credentialsTimer.stop();
        m_waitingForCredentials = false;
        if (m_noPlaylist) {
            // The page already says there is no playlist and offers to check again.
            emit stateChanged();
            co_return;
        }
        m_error = QStringLiteral("Content is still being prepared. Please try again in a few minutes.");
        m_errorKey = QStringLiteral("touch.still_preparing");
        m_isLoading = false;
        emit stateChanged();
    }
}

}  // namespace zuvelo
