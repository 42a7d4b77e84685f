// The player screen in a real window under Xvfb with software OpenGL: a live channel of the
// development stack's IPTV provider plays, and the picture moves.
#include "support/http_fetch.h"

#include "core/l10n/localization.h"
#include "core/qml/qml_jit.h"
#include "core/qml/root_instance.h"

#include "domain/entities/channel.h"
#include "domain/entities/series.h"
#include "iptv/catalogue.h"
#include "iptv/iptv_routes.h"
#include "player_fakes.h"
#include "presentation/player/player_services.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <QCoro/QCoroTask>

#include <mpv/client.h>

#include <clocale>

Q_IMPORT_QML_PLUGIN(Zuvelo_PlayerPlugin)
Q_IMPORT_QML_PLUGIN(Zuvelo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Zuvelo_L10nPlugin)

using namespace zuvelo;

namespace {

// Writes a test-pattern clip of the given length with libmpv's encoder, so the channel plays for
// longer than the screenshots take. The picture is a libavfilter graph, %1 its length.
bool writeClip(const QString& path, int seconds, const char* format = "mpegts",
               const char* picture = "testsrc=d=%1:size=640x360:rate=25")
{
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle* mpv = mpv_create();
    if (!mpv)
        return false;
    const QByteArray target = path.toUtf8();
    for (const auto& [name, value] : {std::pair{"config", "no"},
                                      {"terminal", "no"},
                                      {"o", target.constData()},
                                      {"of", format},
                                      {"ovc", "libx264"},
                                      {"ovcopts", "preset=ultrafast"}})
        mpv_set_option_string(mpv, name, value);
    bool ended = false;
    if (mpv_initialize(mpv) >= 0) {
        const QByteArray source =
            (QStringLiteral("av://lavfi:") + QString::fromLatin1(picture).arg(seconds)).toUtf8();
        const char* command[] = {"loadfile", source.constData(), nullptr};
        mpv_command(mpv, command);
        while (!ended) {
            const mpv_event* event = mpv_wait_event(mpv, 30);
            if (event->event_id == MPV_EVENT_NONE || event->event_id == MPV_EVENT_SHUTDOWN)
                break;
            ended = event->event_id == MPV_EVENT_END_FILE &&
                    static_cast<const mpv_event_end_file*>(event->data)->reason == MPV_END_FILE_REASON_EOF;
        }
    }
    mpv_terminate_destroy(mpv);  // finishes the file
    return ended && QFileInfo(path).size() > 0;
}

// The share of pixels that are not (nearly) black.
double litShare(const QImage& image)
{
    qint64 lit = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            lit += qGray(image.pixel(x, y)) > 24;
    return double(lit) / (((image.height() + 3) / 4) * ((image.width() + 3) / 4));
}

// The share of sampled pixels that differ clearly between two pictures of the same size.
double changedShare(const QImage& a, const QImage& b)
{
    qint64 changed = 0;
    for (int y = 0; y < a.height(); y += 4)
        for (int x = 0; x < a.width(); x += 4)
            changed += qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 16;
    return double(changed) / (((a.height() + 3) / 4) * ((a.width() + 3) / 4));
}

}  // namespace

class PlayerUiTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The provider's own clips last a few seconds; its live channels here serve a longer one.
        QVERIFY(m_media.isValid());
        QVERIFY2(writeClip(m_media.filePath(QStringLiteral("live.ts")), 30),
                 "libmpv could not write the clip");
        devstack::IptvProviderOptions options;
        options.mediaDir = m_media.path();
        options.publicBaseUrl = m_provider.base();
        options.accounts = {{"demo", "demo123", devstack::IptvScenario::Small}};
        devstack::registerIptvProvider(m_provider.server, options);
        QVERIFY2(writeClip(m_media.filePath(QStringLiteral("movie.mkv")), 60, "matroska"),
                 "libmpv could not write the film");
        // The episodes: white above, black below, so a picture drawn upside down shows.
        QVERIFY2(writeClip(m_media.filePath(QStringLiteral("series.mkv")), 30, "matroska",
                           "color=c=white:size=640x360:rate=25:d=%1,drawbox=x=0:y=180:w=640:h=180:color=black:t=fill"),
                 "libmpv could not write the episode");

        // The catalogue the panels read: films to relate and a channel of the same group.
        QVERIFY(m_store.isValid());
        m_catalogue = std::make_unique<FakeChannelProvider>(m_secrets, m_store.path());
        for (int i = 1; i <= 4; ++i)
            m_catalogue->catalogue << item(QStringLiteral("f%1").arg(i), QStringLiteral("Film %1").arg(i),
                                           QStringLiteral("Movies"), ContentType::vod);
        m_catalogue->catalogue << item(QStringLiteral("2"), QStringLiteral("Test Pattern Two"),
                                       QStringLiteral("Test"), ContentType::live);
        m_context = std::make_unique<PlayerContext>(PlayerServices{.channelProvider = m_catalogue.get()});
        RootInstance<PlayerContext>::set(m_context.get());
    }

    // Every test opens its films without a saved place, unless it leaves one itself.
    void init() { QCoro::waitFor(m_catalogue->localStorage().clearWatchHistory()); }

    void aLiveChannelShowsMovingPictures()
    {
        QQmlApplicationEngine engine;
        QQuickWindow* window = openHarness(engine);
        QVERIFY(window);

        openLiveChannel(window, QStringLiteral("/live/demo/demo123/1.ts"));

        QQuickItem* surface = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((surface = window->findChild<QQuickItem*>(QStringLiteral("videoSurface"))) &&
                                     surface->isVisible(),
                                 15000);
        const QRectF area = surface->mapRectToScene(surface->boundingRect());
        // The middle of the picture, away from the top and control bars.
        const QRect middle =
            area.adjusted(area.width() / 4, area.height() / 4, -area.width() / 4, -area.height() / 4)
                .toRect();
        auto shot = [&] { return window->grabWindow().copy(middle).convertToFormat(QImage::Format_RGB32); };

        QImage first;
        QTRY_VERIFY_WITH_TIMEOUT(litShare(first = shot()) > 0.5, 10000);
        QImage second;
        QTRY_VERIFY_WITH_TIMEOUT(changedShare(first, second = shot()) > 0.01, 15000);
        QVERIFY2(litShare(second) > 0.5, "the second picture is black");
        if (const QString folder = qEnvironmentVariable("ZUVELO_UI_SHOTS"); !folder.isEmpty()) {
            window->grabWindow().save(folder + QStringLiteral("/player-window.png"));
            first.save(folder + QStringLiteral("/player-first.png"));
            second.save(folder + QStringLiteral("/player-second.png"));
        }
        QVERIFY2(!window->findChild<QObject*>(QStringLiteral("errorView"))->property("visible").toBool(),
                 "the error view is shown");

        // F puts the window into full screen and takes it out again.
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_F);
        QTRY_VERIFY(window->windowStates() & Qt::WindowFullScreen);
        QTest::keyClick(window, Qt::Key_F);
        QTRY_VERIFY(!(window->windowStates() & Qt::WindowFullScreen));

        // Live: the marker, and neither times nor a seek bar. The pointer brings the controls.
        QTest::mouseMove(window, QPoint(window->width() / 2, window->height() / 3));
        QTest::mouseMove(window, QPoint(window->width() / 2 + 10, window->height() / 3));
        QTRY_VERIFY(visibleItem(window, "overlayBottomBar"));
        QVERIFY(visibleItem(window, "liveMarker"));
        QVERIFY(!visibleItem(window, "progressBar"));
        QVERIFY(!visibleItem(window, "rewind10Button"));

        // The volume slider shows the engine's volume from the start; a click on it changes the
        // volume and leaves the keys where they were.
        auto* volume = window->findChild<QQuickItem*>(QStringLiteral("volumeSlider"));
        auto* playPause = window->findChild<QQuickItem*>(QStringLiteral("playPauseButton"));
        QTRY_VERIFY(volume->isVisible());
        QCOMPARE(volume->property("value").toInt(), 100);
        QTRY_VERIFY(playPause->hasActiveFocus());
        QTest::mouseClick(window, Qt::LeftButton, {},
                          volume->mapToScene(QPointF(volume->width() * 0.3, volume->height() / 2)).toPoint());
        QTRY_VERIFY(volume->property("value").toInt() < 60);
        QVERIFY(!volume->hasActiveFocus());
        QVERIFY(playPause->hasActiveFocus());
        if (const QString folder = qEnvironmentVariable("ZUVELO_UI_SHOTS"); !folder.isEmpty())
            window->grabWindow().save(folder + QStringLiteral("/player-live-controls.png"));
    }

    // The picture stands the way the stream has it: its top at the top of the screen.
    void thePictureIsUpright()
    {
        QQmlApplicationEngine engine;
        QQuickWindow* window = openHarness(engine);
        QVERIFY(window);
        const Episode upright = episode(1, QStringLiteral("/series/demo/demo123/%1.mkv"));
        openEpisode(window, upright, Series({.id = QStringLiteral("s1"), .title = QStringLiteral("Show"),
                                             .seasons = {Season(1, {upright})}}));
        QQuickItem* surface = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((surface = window->findChild<QQuickItem*>(QStringLiteral("videoSurface"))) &&
                                     surface->isVisible(),
                                 15000);
        const QRectF area = surface->mapRectToScene(surface->boundingRect());
        // A band across the middle of each half, clear of the controls' bars.
        auto brightness = [&](double from, double to) {
            const QRect band(int(area.x() + area.width() / 4), int(area.y() + area.height() * from),
                             int(area.width() / 2), int(area.height() * (to - from)));
            return litShare(window->grabWindow().copy(band).convertToFormat(QImage::Format_RGB32));
        };
        // The picture is in once either half is lit.
        QTRY_VERIFY_WITH_TIMEOUT(brightness(0.25, 0.4) + brightness(0.6, 0.75) > 0.9, 15000);
        shot(window, "player-upright.png");
        QVERIFY2(brightness(0.25, 0.4) > 0.9, "the upper half of the picture is dark");
        QVERIFY2(brightness(0.6, 0.75) < 0.1, "the lower half of the picture is lit");
    }

    void aFilmHasItsSeekBarSettingsFromTheKeysAndRelatedFilms()
    {
        QQmlApplicationEngine engine;
        QQuickWindow* window = openHarness(engine);
        QVERIFY(window);
        // The seek bar with the position and what remains, no live marker.
        QVERIFY(playFilm(window));
        // Paused, the controls stay for the rest of the test.
        QObject* overlay = overlayState(window);
        QTRY_VERIFY(overlay->property("isPlaying").toBool());
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(!overlay->property("isPlaying").toBool());
        QVERIFY(!visibleItem(window, "liveMarker"));
        auto* remaining = window->findChild<QQuickItem*>(QStringLiteral("remainingLabel"));
        QTRY_VERIFY_WITH_TIMEOUT(remaining->property("text").toString().startsWith(QStringLiteral("-00:5")),
                                 10000);
        auto* playPause = window->findChild<QQuickItem*>(QStringLiteral("playPauseButton"));
        QTRY_VERIFY(playPause->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Up);
        QTRY_VERIFY(window->findChild<QQuickItem*>(QStringLiteral("seekBar"))->hasActiveFocus());
        shot(window, "player-film-controls.png");

        // The settings menu from the keys: Up to back, Right to settings, Return.
        QTest::keyClick(window, Qt::Key_Up);
        QTest::keyClick(window, Qt::Key_Right);
        QTRY_VERIFY(window->findChild<QQuickItem*>(QStringLiteral("settingsButton"))->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(visibleItem(window, "playerSettingsMenu"));
        QTRY_VERIFY(window->activeFocusItem() &&
                    window->activeFocusItem()->objectName() == QStringLiteral("speed_1.0x"));
        QTest::keyClick(window, Qt::Key_Right);  // 1.25x
        QTest::keyClick(window, Qt::Key_Return);
        auto* player = window->findChild<QQuickItem*>(QStringLiteral("desktopVideoPlayer"));
        auto* engineObject = player->property("engine").value<QObject*>();
        auto* videoEngine = qobject_cast<VideoEngine*>(engineObject);
        QVERIFY(videoEngine);
        QTRY_COMPARE(videoEngine->speed(), 1.25);
        shot(window, "player-settings-menu.png");
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!visibleItem(window, "playerSettingsMenu"));
        QVERIFY(window->findChild<QQuickItem*>(QStringLiteral("unifiedPlayerScreen")));  // still playing
        // The keys are back on the button that opened the menu.
        QTRY_VERIFY(window->findChild<QQuickItem*>(QStringLiteral("settingsButton"))->hasActiveFocus());

        // Leaving the full-screen layout shows the panel beneath with the related films.
        auto* fullscreen = window->findChild<QQuickItem*>(QStringLiteral("fullscreenButton"));
        fullscreen->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(visibleItem(window, "contentList"));
        auto* related = window->findChild<QQuickItem*>(QStringLiteral("relatedMoviesList"));
        QTRY_VERIFY(related && related->isVisible());
        QTRY_COMPARE(related->property("count").toInt(), 3);  // the other films, not the one playing
        shot(window, "player-film-panel.png");
    }

    // At its end a film keeps the player with its controls up and the play sign on the big
    // button, which plays it again from the start.
    void aFilmAtItsEndOffersToPlayAgain()
    {
        QQmlApplicationEngine engine;
        QQuickWindow* window = openHarness(engine);
        QVERIFY(window);
        QVERIFY(playFilm(window));
        QObject* overlay = overlayState(window);
        auto* videoEngine =
            qobject_cast<VideoEngine*>(window->findChild<QQuickItem*>(QStringLiteral("desktopVideoPlayer"))
                                           ->property("engine")
                                           .value<QObject*>());
        QVERIFY(videoEngine);
        QTRY_VERIFY(overlay->property("isPlaying").toBool());
        QTRY_VERIFY(videoEngine->duration() > 10);
        QMetaObject::invokeMethod(overlay, "toggleControls");  // hidden, as after their delay
        QTRY_VERIFY(!visibleItem(window, "overlayBottomBar"));
        videoEngine->seek(videoEngine->duration() - 1.5);

        QTRY_VERIFY_WITH_TIMEOUT(overlay->property("hasEnded").toBool(), 10000);
        QTRY_VERIFY(visibleItem(window, "overlayBottomBar"));
        QVERIFY(!overlay->property("isPlaying").toBool());
        QVERIFY(window->findChild<QQuickItem*>(QStringLiteral("unifiedPlayerScreen")));
        auto* playPause = window->findChild<QQuickItem*>(QStringLiteral("playPauseButton"));
        QTRY_VERIFY(playPause->hasActiveFocus());
        shot(window, "player-film-ended.png");

        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(overlay->property("isPlaying").toBool(), 15000);
        QTRY_VERIFY(videoEngine->position() > 0);
        QVERIFY(videoEngine->position() < 10);
    }

    // A film left halfway and opened again without a start asks first: the dialog has the keys
    // and the engine waits; Return (Resume) plays on from the saved place.
    void aFilmLeftHalfwayAsksToResume()
    {
        QQmlApplicationEngine engine;
        QQuickWindow* window = openHarness(engine);
        QVERIFY(window);
        QVERIFY(playFilm(window));
        auto engineOf = [window] {
            auto* player = window->findChild<QQuickItem*>(QStringLiteral("desktopVideoPlayer"));
            return player ? qobject_cast<VideoEngine*>(player->property("engine").value<QObject*>()) : nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(engineOf() && engineOf()->duration() > 50, 15000);
        engineOf()->seek(30);
        QTRY_VERIFY(engineOf()->position() >= 30);
        auto* stack = window->findChild<QQuickItem*>(QStringLiteral("pageStack"));
        QTRY_VERIFY(!stack->property("busy").toBool());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(stack->property("depth").toInt(), 1);
        QTRY_VERIFY(!m_catalogue->saves.isEmpty() && m_catalogue->saves.last().position >= 30);

        openFilm(window);
        QObject* dialog = nullptr;
        QTRY_VERIFY((dialog = window->findChild<QObject*>(QStringLiteral("playerResumeDialog"))) &&
                    dialog->property("opened").toBool());
        QVERIFY(!engineOf());  // nothing plays while the question stands
        auto* resume = window->findChild<QQuickItem*>(QStringLiteral("resumeButton"));
        QTRY_VERIFY(resume->hasActiveFocus());
        shot(window, "player-resume-asked.png");
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(window, "seekBar"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(engineOf()->position() >= 29, 15000);
        QTRY_VERIFY(window->findChild<QQuickItem*>(QStringLiteral("playPauseButton"))->hasActiveFocus());
    }

    // Locked by the pointer, the player leaves by no key: the back key stays on the page, Space
    // and the arrows do nothing, and the unlock button has the keys (Return) and the pointer.
    // Unlocked, the back key leaves as before.
    void aLockedPlayerLeavesOnlyThroughItsUnlockButton()
    {
        QQmlApplicationEngine engine;
        QQuickWindow* window = openHarness(engine);
        QVERIFY(window);
        QVERIFY(playFilm(window));
        QObject* overlay = overlayState(window);
        QTRY_VERIFY(overlay->property("isPlaying").toBool());
        auto* stack = window->findChild<QQuickItem*>(QStringLiteral("pageStack"));
        const auto screenShown = [stack] { return stack->property("depth").toInt() == 2; };
        // The page stack takes no click while its push runs.
        QTRY_VERIFY(!stack->property("busy").toBool());
        const auto click = [window](const char* name) {
            auto* item = window->findChild<QQuickItem*>(QLatin1String(name));
            QTest::mouseClick(window, Qt::LeftButton, {},
                              item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        };
        auto* unlock = window->findChild<QQuickItem*>(QStringLiteral("unlockButton"));

        click("lockButton");
        QTRY_VERIFY(overlay->property("isLocked").toBool());
        QTRY_VERIFY(unlock->hasActiveFocus());
        for (const int key : {Qt::Key_Escape, Qt::Key_Back, Qt::Key_Space, Qt::Key_Up, Qt::Key_Left}) {
            QTest::keyClick(window, Qt::Key(key));
            QTest::qWait(100);
            QVERIFY2(screenShown(), qPrintable(QStringLiteral("left by key %1").arg(key)));
            QVERIFY(overlay->property("isLocked").toBool());
            QVERIFY(overlay->property("isPlaying").toBool());
            QVERIFY(unlock->hasActiveFocus());
        }
        shot(window, "player-locked.png");
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(!overlay->property("isLocked").toBool());
        QTRY_VERIFY(visibleItem(window, "overlayBottomBar"));
        QTRY_VERIFY(window->findChild<QQuickItem*>(QStringLiteral("playPauseButton"))->hasActiveFocus());

        click("lockButton");
        QTRY_VERIFY(overlay->property("isLocked").toBool());
        click("unlockButton");
        QTRY_VERIFY(!overlay->property("isLocked").toBool());
        QTRY_VERIFY(visibleItem(window, "overlayTopBar"));

        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!screenShown());
    }

    void aRefusedStreamShowsTheErrorWithRetry()
    {
        QQmlApplicationEngine engine;
        QQuickWindow* window = openHarness(engine);
        QVERIFY(window);
        openLiveChannel(window, QStringLiteral("/live/demo/wrong/1.ts"));

        QObject* errorView = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((errorView = window->findChild<QObject*>(QStringLiteral("errorView"))) &&
                                     errorView->property("visible").toBool(),
                                 15000);
        QVERIFY(window->findChild<QObject*>(QStringLiteral("errorMessage"))
                    ->property("text")
                    .toString()
                    .startsWith(QStringLiteral("Failed to initialize player: ")));
        QVERIFY(window->findChild<QObject*>(QStringLiteral("retryButton"))->property("visible").toBool());
        QVERIFY(!window->findChild<QObject*>(QStringLiteral("videoSurface"))->property("visible").toBool());

        // Retry shows focus and Return retries: the error view goes away while it does.
        auto* retry = window->findChild<QQuickItem*>(QStringLiteral("retryButton"));
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY(retry->hasActiveFocus());
        QVERIFY(retry->property("visualFocus").toBool());
        // One ring, on the button the keys are on, moving with the arrows.
        auto* goBack = window->findChild<QQuickItem*>(QStringLiteral("goBackButton"));
        auto ringShown = [](QQuickItem* button) {
            auto* ring = button->findChild<QQuickItem*>(QStringLiteral("focusRing"));
            return ring && ring->isVisible();
        };
        QVERIFY(ringShown(retry));
        QVERIFY(!ringShown(goBack));
        QTest::keyClick(window, Qt::Key_Left);
        QTRY_VERIFY(goBack->hasActiveFocus());
        QVERIFY(ringShown(goBack));
        QVERIFY(!ringShown(retry));
        QTest::keyClick(window, Qt::Key_Right);
        QTRY_VERIFY(retry->hasActiveFocus());
        QSignalSpy shown(errorView, SIGNAL(visibleChanged()));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(!shown.isEmpty());
        if (const QString folder = qEnvironmentVariable("ZUVELO_UI_SHOTS"); !folder.isEmpty())
            window->grabWindow().save(folder + QStringLiteral("/player-error.png"));
    }

    // The settings menu belongs to the stream it was opened over: when that stream stops (a live
    // channel whose panel stops sending it), Retry brings back the video and its controls with
    // the keys, not the menu the viewer had left behind.
    void retryAfterAStoppedStreamShowsTheVideoNotTheSettings()
    {
        QQmlApplicationEngine engine;
        QQuickWindow* window = openHarness(engine);
        QVERIFY(window);
        // A channel whose stream ends: the provider's film under a live channel's name.
        const qint64 filmId = devstack::Catalogue(600, 42).liveCount() + 1;
        openLiveChannel(window, QStringLiteral("/movie/demo/demo123/%1.mkv").arg(filmId));
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(window, "settingsButton"), 15000);
        QTRY_VERIFY(overlayState(window)->property("isPlaying").toBool());
        auto* settings = window->findChild<QQuickItem*>(QStringLiteral("settingsButton"));
        settings->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(visibleItem(window, "playerSettingsMenu"));

        auto* videoEngine =
            qobject_cast<VideoEngine*>(window->findChild<QQuickItem*>(QStringLiteral("desktopVideoPlayer"))
                                           ->property("engine")
                                           .value<QObject*>());
        QVERIFY(videoEngine);
        QTRY_VERIFY(videoEngine->duration() > 10);
        videoEngine->seek(videoEngine->duration() - 1);  // the stream's last second
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(window, "errorView"), 15000);
        QVERIFY(!visibleItem(window, "playerSettingsMenu"));

        auto* retry = window->findChild<QQuickItem*>(QStringLiteral("retryButton"));
        QTRY_VERIFY(retry->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Return);
        // The controls are made anew over the reopened stream.
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(window, "playPauseButton"), 15000);
        QTRY_VERIFY(overlayState(window)->property("isPlaying").toBool());
        QTest::qWait(300);
        shot(window, "player-after-retry.png");
        QVERIFY2(!visibleItem(window, "playerSettingsMenu"), "the settings menu came back with the stream");
        auto* controls = window->findChild<QQuickItem*>(QStringLiteral("playerControlsOverlay"));
        QTRY_VERIFY(window->activeFocusItem() && controls->isAncestorOf(window->activeFocusItem()));
    }

    void theNextEpisodeTakesThePlayersPlace()
    {
        QQmlApplicationEngine engine;
        QQuickWindow* window = openHarness(engine);
        QVERIFY(window);
        openEpisode(window, episode(1), twoEpisodeShow());
        auto screens = [&] {
            return window->findChildren<QQuickItem*>(QStringLiteral("unifiedPlayerScreen"));
        };
        QTRY_COMPARE(screens().size(), 1);
        auto title = [&] {
            return screens().first()->property("screenState").value<QObject*>()->property("displayTitle");
        };
        QCOMPARE(title().toString(), QStringLiteral("Show S01E01"));

        // The countdown takes the keys from the controls: Return cancels it and leaves the
        // episode playing, with the keys back on play/pause.
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(window, "playPauseButton"), 15000);
        QObject* overlay = overlayState(window);
        QTRY_VERIFY(overlay->property("isPlaying").toBool());
        QObject* screenState = screens().first()->property("screenState").value<QObject*>();
        QMetaObject::invokeMethod(screenState, "handleVideoCompleted");
        QTRY_VERIFY(window->activeFocusItem() &&
                    window->activeFocusItem()->objectName() == QStringLiteral("cancelButton"));
        shot(window, "player-countdown.png");
        // The veil over the video takes the pointer: a click on the dimmed play/pause beneath
        // neither pauses nor plays the episode again while the count runs.
        auto* playPause = window->findChild<QQuickItem*>(QStringLiteral("playPauseButton"));
        const QPointF centre =
            playPause->mapToScene(QPointF(playPause->width() / 2, playPause->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        QTest::qWait(300);
        QVERIFY(overlay->property("isPlaying").toBool());
        QVERIFY(screenState->property("showNextEpisodeCountdown").toBool());
        // Once the card has been up for a moment (a press before that was aimed at the controls).
        QTRY_VERIFY(window->findChild<QObject*>(QStringLiteral("nextEpisodeCountdown"))
                        ->property("takesPresses")
                        .toBool());
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(!screenState->property("showNextEpisodeCountdown").toBool());
        QTest::qWait(300);
        QVERIFY(overlay->property("isPlaying").toBool());
        QTRY_VERIFY(window->activeFocusItem() &&
                    window->activeFocusItem()->objectName() == QStringLiteral("playPauseButton"));

        QMetaObject::invokeMethod(screens().first()->property("screenState").value<QObject*>(),
                                  "playNextEpisode");
        QTRY_COMPARE(title().toString(), QStringLiteral("Show S01E02"));
        QTRY_COMPARE(screens().size(), 1);  // replaced, not pushed
        QCOMPARE(window->findChild<QObject*>(QStringLiteral("pageStack"))->property("depth").toInt(), 2);
    }

    // Escape, the desktop's back key, leaves an episode the way its back arrow does: the count
    // to the next episode stops with the page, and the page beneath comes back.
    void escapeDuringTheCountdownLeavesForThePageBeneath()
    {
        QQmlApplicationEngine engine;
        QQuickWindow* window = openHarness(engine);
        QVERIFY(window);
        openEpisode(window, episode(1), twoEpisodeShow());
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(window, "playPauseButton"), 15000);
        auto* screen = window->findChild<QQuickItem*>(QStringLiteral("unifiedPlayerScreen"));
        QPointer<QObject> screenState = screen->property("screenState").value<QObject*>();
        QMetaObject::invokeMethod(screenState, "handleVideoCompleted");
        QTRY_VERIFY(screenState->property("showNextEpisodeCountdown").toBool());
        QSignalSpy left(screenState.data(), SIGNAL(popRequested()));
        const int counted = screenState->property("countdownSeconds").toInt();

        QTest::keyClick(window, Qt::Key_Escape);
        QCOMPARE(left.count(), 1);  // the screen's own way back, not a bare pop
        auto* stack = window->findChild<QObject*>(QStringLiteral("pageStack"));
        QTRY_COMPARE(stack->property("depth").toInt(), 1);
        // Until the page is gone, its count stands still and no episode comes in its place.
        if (screenState)
            QCOMPARE(screenState->property("countdownSeconds").toInt(), counted);
        QTest::qWait(1500);
        QVERIFY(window->findChildren<QQuickItem*>(QStringLiteral("unifiedPlayerScreen")).isEmpty());
        QCOMPARE(stack->property("depth").toInt(), 1);
    }

    // An episode resumed a few seconds before its end plays out by itself: the count comes up
    // over the video, then the next episode plays in the player's place.
    void anEpisodePlayedToItsEndGivesWayToTheNext()
    {
        QQmlApplicationEngine engine;
        QQuickWindow* window = openHarness(engine);
        QVERIFY(window);
        openEpisode(window, episode(1, kEpisodeClip), clipShow(), 26);  // the clip lasts 30 seconds

        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(window, "nextEpisodeCountdown"), 20000);
        shot(window, "player-countdown-played-out.png");
        expectTheNextEpisodePlaying(window);
    }

    // The walker's road: +30 by the keys, pressed in a run that passes the end. The count comes
    // up under the run, and the press that follows the end (aimed at +30, not at a count the
    // viewer has not seen yet) leaves it standing; the next episode follows.
    void aRunOfSkipsPastTheEndStillShowsTheCount()
    {
        QQmlApplicationEngine engine;
        QQuickWindow* window = openHarness(engine);
        QVERIFY(window);
        openEpisode(window, episode(1, kEpisodeClip), clipShow());
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(window, "playPauseButton"), 15000);
        QTRY_VERIFY(overlayState(window)->property("isPlaying").toBool());
        auto* forward30 = window->findChild<QQuickItem*>(QStringLiteral("forward30Button"));
        QTRY_VERIFY(window->findChild<QQuickItem*>(QStringLiteral("playPauseButton"))->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Right);
        QTest::keyClick(window, Qt::Key_Right);
        QTRY_VERIFY(forward30->hasActiveFocus());

        QTest::keyClick(window, Qt::Key_Return);  // 30 seconds on: the end
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(window, "nextEpisodeCountdown"), 10000);
        QTest::keyClick(window, Qt::Key_Return);
        QTest::qWait(300);
        QVERIFY2(visibleItem(window, "nextEpisodeCountdown"), "the press after the end cancelled the count");
        QVERIFY(window->activeFocusItem() &&
                window->activeFocusItem()->objectName() == QStringLiteral("cancelButton"));
        shot(window, "player-countdown-after-skips.png");
        expectTheNextEpisodePlaying(window);
    }

    // Beneath the video (the layout out of full screen), Tab walks on from the controls to the
    // series panel, and its tabs and season choice show the same ring as the rest of the page.
    void theSeriesPanelRingsWhatHasTheKeys()
    {
        QQmlApplicationEngine engine;
        QQuickWindow* window = openHarness(engine);
        QVERIFY(window);
        const Series series({.id = QStringLiteral("s1"),
                             .title = QStringLiteral("Show"),
                             .seasons = {Season(1, {episode(1), episode(2)}), Season(2, {episode(3)})}});
        openEpisode(window, episode(1), series);
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(window, "playPauseButton"), 15000);
        auto* screen = window->findChild<QQuickItem*>(QStringLiteral("unifiedPlayerScreen"));
        QObject* screenState = screen->property("screenState").value<QObject*>();
        if (screenState->property("isFullscreen").toBool())
            QMetaObject::invokeMethod(screenState, "toggleOrientation");
        QTRY_VERIFY(visibleItem(window, "episodesTab"));

        auto ringed = [&](const char* name) {
            for (int i = 0; i < 30 && !(window->activeFocusItem() &&
                                        window->activeFocusItem()->objectName() == QLatin1String(name));
                 ++i)
                QTest::keyClick(window, Qt::Key_Tab);
            auto* focused = window->activeFocusItem();
            if (!focused || focused->objectName() != QLatin1String(name))
                return false;
            auto* ring = focused->findChild<QQuickItem*>(QStringLiteral("focusRing"));
            return ring && ring->isVisible();
        };
        QVERIFY(ringed("episodesTab"));
        QVERIFY(ringed("moreInfoTab"));
        QVERIFY(ringed("seasonSelector"));
        shot(window, "player-series-panel.png");
        // Only the control with the keys is ringed.
        QVERIFY(!window->findChild<QQuickItem*>(QStringLiteral("episodesTab"))
                     ->findChild<QQuickItem*>(QStringLiteral("focusRing"))
                     ->isVisible());
    }

    // The series panel counts as its language does: "2 серии" but "5 серий" in Russian.
    void theSeriesPanelCountsInTheLanguagesForms()
    {
        Localization* l10n = RootInstance<Localization>::forQml();
        QVERIFY(l10n->setLanguage(QStringLiteral("ru")));
        const auto back = qScopeGuard([l10n] { l10n->setLanguage(QStringLiteral("en")); });
        QQmlApplicationEngine engine;
        QQuickWindow* window = openHarness(engine);
        QVERIFY(window);
        const Series series({.id = QStringLiteral("s1"),
                             .title = QStringLiteral("Show"),
                             .seasons = {Season(1, {episode(1), episode(2)}),
                                         Season(2, {episode(3), episode(4), episode(5), episode(6), episode(7)})}});
        openEpisode(window, episode(1), series);
        QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QQuickItem*>(QStringLiteral("seasonSelector")), 15000);
        auto* selector = window->findChild<QQuickItem*>(QStringLiteral("seasonSelector"));
        QTRY_COMPARE(selector->property("model").toStringList(),
                     QStringList({QStringLiteral("Сезон 1 • 2 серии"), QStringLiteral("Сезон 2 • 5 серий")}));
        auto* facts = window->findChild<QQuickItem*>(QStringLiteral("seriesInfoFacts"));
        QVERIFY(facts);
        const QString text = facts->property("text").toString();
        QVERIFY2(text.contains(QStringLiteral("2 сезона")) && text.contains(QStringLiteral("7 серий")),
                 qPrintable(text));
    }

private:
    static Channel item(const QString& id, const QString& name, const QString& group, ContentType type,
                        const QString& url = QStringLiteral("http://127.0.0.1:1/none.ts"))
    {
        ChannelFields fields;
        fields.id = id;
        fields.name = name;
        fields.url = url;
        fields.group = group;
        fields.contentType = type;
        return Channel(fields);
    }

    static bool visibleItem(QQuickWindow* window, const char* name)
    {
        auto* item = window->findChild<QQuickItem*>(QLatin1String(name));
        return item && item->isVisible();
    }

    // The state behind the player's on-screen controls.
    static QObject* overlayState(QQuickWindow* window)
    {
        return window->findChild<QQuickItem*>(QStringLiteral("playerControlsOverlay"))
            ->property("overlayState")
            .value<QObject*>();
    }

    static void shot(QQuickWindow* window, const char* name)
    {
        if (const QString folder = qEnvironmentVariable("ZUVELO_UI_SHOTS"); !folder.isEmpty())
            window->grabWindow().save(folder + QLatin1Char('/') + QLatin1String(name));
    }

    // Pushes the player with the properties the router makes of a film of the provider, with the
    // keys in the window; answers whether its controls came up with the seek bar.
    bool playFilm(QQuickWindow* window)
    {
        openFilm(window);
        window->requestActivate();
        return QTest::qWaitForWindowActive(window) &&
               QTest::qWaitFor([&] { return visibleItem(window, "seekBar"); }, 15000);
    }

    // Pushes the player with the properties the router makes of a film of the provider.
    void openFilm(QQuickWindow* window)
    {
        const qint64 filmId = devstack::Catalogue(600, 42).liveCount() + 1;
        Channel film =
            item(QStringLiteral("f1"), QStringLiteral("Film 1"), QStringLiteral("Movies"), ContentType::vod,
                 m_provider.base() + QStringLiteral("/movie/demo/demo123/%1.mkv").arg(filmId));
        const QVariantMap properties{{"channel", QVariant::fromValue(film)},
                                     {"episode", QVariant()},
                                     {"series", QVariant()},
                                     {"playbackType", 1},
                                     {"guestMode", false},
                                     {"startPosition", QVariant()}};
        QMetaObject::invokeMethod(window, "openPlayer", Q_ARG(QVariant, properties));
    }

    // Pushes the player with the properties the router makes of a live Channel.
    void openLiveChannel(QQuickWindow* window, const QString& path)
    {
        ChannelFields fields;
        fields.id = QStringLiteral("1");
        fields.name = QStringLiteral("Test Pattern One");
        fields.url = m_provider.base() + path;
        fields.contentType = ContentType::live;
        const QVariantMap properties{{"channel", QVariant::fromValue(Channel(fields))},
                                     {"episode", QVariant()},
                                     {"series", QVariant()},
                                     {"playbackType", 0},
                                     {"guestMode", false},
                                     {"startPosition", QVariant()}};
        QMetaObject::invokeMethod(window, "openPlayer", Q_ARG(QVariant, properties));
    }

    // An episode of season 1 whose stream is one of the provider's live clips.
    // Episode number of season 1, its stream at the provider's path (%1 the number).
    Episode episode(int number, const QString& path = QStringLiteral("/live/demo/demo123/%1.ts")) const
    {
        return Episode({.id = QStringLiteral("e%1").arg(number),
                        .title = QStringLiteral("Episode %1").arg(number),
                        .url = m_provider.base() + path.arg(number),
                        .episodeNumber = number,
                        .seasonNumber = 1});
    }

    // A one-season show of two such episodes.
    Series twoEpisodeShow() const
    {
        return Series({.id = QStringLiteral("s1"),
                       .title = QStringLiteral("Show"),
                       .seasons = {Season(1, {episode(1), episode(2)})}});
    }

    // The provider's episode clip, which ends (its live clips do not).
    static inline const QString kEpisodeClip = QStringLiteral("/series/demo/demo123/%1.mkv");

    // A one-season show of two episodes that end.
    Series clipShow() const
    {
        return Series({.id = QStringLiteral("s1"),
                       .title = QStringLiteral("Show"),
                       .seasons = {Season(1, {episode(1, kEpisodeClip), episode(2, kEpisodeClip)})}});
    }

    // Once the count has run out, the second episode plays in the first one's place: one player
    // page over the page beneath, with the second episode's title in its bar.
    static void expectTheNextEpisodePlaying(QQuickWindow* window)
    {
        auto screens = [&] { return window->findChildren<QQuickItem*>(QStringLiteral("unifiedPlayerScreen")); };
        QTRY_VERIFY_WITH_TIMEOUT(screens().size() == 1 &&
                                     screens().first()->property("screenState").value<QObject*>()->property(
                                         "displayTitle") == QStringLiteral("Show S01E02"),
                                 25000);  // the count's ten seconds, and the room a loaded machine needs
        QCOMPARE(window->findChild<QObject*>(QStringLiteral("pageStack"))->property("depth").toInt(), 2);
        QVERIFY(!visibleItem(window, "nextEpisodeCountdown"));
        QTRY_VERIFY_WITH_TIMEOUT(visibleItem(window, "overlayTitle"), 15000);
        QCOMPARE(window->findChild<QQuickItem*>(QStringLiteral("overlayTitle"))->property("text").toString(),
                 QStringLiteral("Show S01E02"));
        QTRY_VERIFY(overlayState(window)->property("isPlaying").toBool());
    }

    // Pushes the player with the properties the router makes of an episode of a series.
    static void openEpisode(QQuickWindow* window, const Episode& episode, const Series& series,
                            const QVariant& startPosition = {})
    {
        const QVariantMap properties{{"channel", QVariant()},
                                     {"episode", QVariant::fromValue(episode)},
                                     {"series", QVariant::fromValue(series)},
                                     {"playbackType", 2},
                                     {"guestMode", false},
                                     {"startPosition", startPosition}};
        QMetaObject::invokeMethod(window, "openPlayer", Q_ARG(QVariant, properties));
    }

    QQuickWindow* openHarness(QQmlApplicationEngine& engine)
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.load(QUrl::fromLocalFile(QStringLiteral(PLAYER_UI_DIR "/PlayerHarness.qml")));
        auto* window = engine.rootObjects().isEmpty()
                           ? nullptr
                           : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        return window && QTest::qWaitForWindowExposed(window) ? window : nullptr;
    }

    QTemporaryDir m_media;
    LocalHttpServer m_provider;
    QTemporaryDir m_store;
    MemorySecretStore m_secrets;
    std::unique_ptr<FakeChannelProvider> m_catalogue;
    std::unique_ptr<PlayerContext> m_context;
};

int main(int argc, char* argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);  // the video item draws with OpenGL
    zuvelo::disableQmlJit();  // as the app runs its scripts
    QGuiApplication app(argc, argv);
    Localization l10n(QStringLiteral(ZUVELO_TRANSLATIONS_DIR));
    l10n.initialize();
    RootInstance<Localization>::set(&l10n);
    PlayerUiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "player_ui_test.moc"
