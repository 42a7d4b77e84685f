/*
 * Turns what the video engine reports into option maps for the menu and passes each choice back to
 * it. Tracks and ratio are read from the engine on every call, while the highlighted speed is kept
 * here. The change signal makes bound views read again; it comes from the engine for tracks and
 * from the setters for speed and ratio.
 */
#include "presentation/player/player_settings_menu_state.h"

#include <QVariantMap>

namespace zuvelo {
namespace {

// The ratios offered besides the media's own (the empty ratio).
constexpr const char* kAspectRatios[] = {"16:9", "4:3", "21:9"};

QVariantMap option(const QVariant& id, const QString& label, bool selected)
{
    return {
        {QStringLiteral("id"), id}, {QStringLiteral("label"), label}, {QStringLiteral("selected"), selected}};
}

}  // namespace

void PlayerSettingsMenuState::setController(VideoEngine* engine)
{
    if (engine == m_engine)
        return;
    // The old link has to go first, or a replaced engine that lives on would still announce its
    // tracks here.
    disconnect(m_tracksLink);
    m_engine = engine;
    m_currentSpeed = engine ? engine->speed() : 1.0;
    if (engine)
        m_tracksLink = connect(engine, &VideoEngine::tracksChanged, this, &PlayerSettingsMenuState::changed);
    emit changed();
}

QVariantList PlayerSettingsMenuState::playbackSpeeds() const
{
    QVariantList speeds;
    // The list is a constant property, so its entries stay unselected; currentSpeed tells which
    // one to highlight.
    for (double speed : kSpeeds)
        speeds << option(speed, speedLabel(speed), false);
    return speeds;
}

QString PlayerSettingsMenuState::speedLabel(double speed)
{
    // 1.0 prints as "1" and needs the added ".0", while 0.25 already has its point.
    QString text = QString::number(speed, 'g', 6);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text + QLatin1Char('x');
}

void PlayerSettingsMenuState::setPlaybackSpeed(double speed)
{
    // Kept and announced even without an engine.
    m_currentSpeed = speed;
    emit changed();
    if (m_engine)
        m_engine->setSpeed(speed);
}

QVariantList PlayerSettingsMenuState::trackList(MediaTrack::Kind kind) const
{
    QVariantList list;
    if (!m_engine)
        return list;
    const int selected = m_engine->selectedTrack(kind);
    for (const MediaTrack& track : m_engine->tracks()) {
        if (track.kind != kind)
            continue;
        // The title (with its language), else the language, else the number.
        QString label = !track.title.isEmpty() ? track.title : track.language.toUpper();
        // Title "Commentary" with language "en" gives "Commentary (en)"; language alone gives
        // "EN"; track 3 with neither gives "#3".
        if (!track.title.isEmpty() && !track.language.isEmpty())
            label += QStringLiteral(" (%1)").arg(track.language);
        list << option(track.id, label.isEmpty() ? QStringLiteral("#%1").arg(track.id) : label,
                       track.id == selected);
    }
    return list;
}

QVariantList PlayerSettingsMenuState::audioTracks() const
{
    return trackList(MediaTrack::Kind::audio);
}

// Id 0 means no subtitles, so this entry is also the selected one while there is no engine.
QVariantList PlayerSettingsMenuState::subtitleTracks() const
{
    // "Off" first; the view translates the empty label.
    QVariantList list{
        option(0, QString(), !m_engine || m_engine->selectedTrack(MediaTrack::Kind::subtitle) == 0)};
    list += trackList(MediaTrack::Kind::subtitle);
    return list;
}

QVariantList PlayerSettingsMenuState::aspectRatios() const
{
    const QString current = m_engine ? m_engine->aspect() : QString();
    QVariantList list{option(QString(), QString(), current.isEmpty())};
    for (const char* ratio : kAspectRatios)
        list << option(QString::fromLatin1(ratio), QString::fromLatin1(ratio),
                       current == QLatin1String(ratio));
    return list;
}

// Emits nothing itself: the lists are read again when the engine signals a track change.
void PlayerSettingsMenuState::selectAudioTrack(int id)
{
    if (m_engine)
        m_engine->selectTrack(MediaTrack::Kind::audio, id);
}

void PlayerSettingsMenuState::selectSubtitleTrack(int id)
{
    if (m_engine)
        m_engine->selectTrack(MediaTrack::Kind::subtitle, id);
}

void PlayerSettingsMenuState::setAspectRatio(const QString& ratio)
{
    if (!m_engine)
        return;
    // The engine must hold the new ratio before the signal, because aspectRatios() reads it back
    // from there.
    m_engine->setAspect(ratio);
    emit changed();
}

}  // namespace zuvelo
