#pragma once

#include "presentation/player/video_engine.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zuvelo {

// The logic of PlayerSettingsMenu: the offered speeds with the highlighted one, and the audio
// tracks, subtitle tracks and aspect ratios the engine offers, each choice sent to the engine.
class PlayerSettingsMenuState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zuvelo::VideoEngine* controller READ controller WRITE setController NOTIFY changed)
    Q_PROPERTY(QVariantList playbackSpeeds READ playbackSpeeds CONSTANT)
    Q_PROPERTY(double currentSpeed READ currentSpeed NOTIFY changed)
    // Each a list of {"id", "label", "selected"}; a label may be a translation key (see below).
    Q_PROPERTY(QVariantList audioTracks READ audioTracks NOTIFY changed)
    Q_PROPERTY(QVariantList subtitleTracks READ subtitleTracks NOTIFY changed)
    Q_PROPERTY(QVariantList aspectRatios READ aspectRatios NOTIFY changed)

public:
    static constexpr double kSpeeds[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0};

    explicit PlayerSettingsMenuState(QObject* parent = nullptr) : QObject(parent) {}

    VideoEngine* controller() const { return m_engine; }
    // The highlighted speed is the controller's when the menu opens.
    void setController(VideoEngine* engine);
    QVariantList playbackSpeeds() const;
    double currentSpeed() const { return m_currentSpeed; }
    QVariantList audioTracks() const;
    QVariantList subtitleTracks() const;
    QVariantList aspectRatios() const;

    // "0.25x", "0.5x", "1.0x", "2.0x": at least one digit after the point.
    Q_INVOKABLE static QString speedLabel(double speed);
    Q_INVOKABLE void setPlaybackSpeed(double speed);
    Q_INVOKABLE void selectAudioTrack(int id);
    Q_INVOKABLE void selectSubtitleTrack(int id);  // 0: off
    Q_INVOKABLE void setAspectRatio(const QString& ratio);

signals:
    void changed();

private:
    QVariantList trackList(MediaTrack::Kind kind) const;

    QPointer<VideoEngine> m_engine;
    QMetaObject::Connection m_tracksLink;
    double m_currentSpeed = 1.0;
};

}  // namespace zuvelo
