#pragma once

#include <QString>

namespace zuvelo {

// What a feedback message is about; the feedback row stores the bare name.
enum class FeedbackType { bug, feature, improvement, other };
QString feedbackTypeName(FeedbackType type);
// "FeedbackType." followed by the name.
QString feedbackTypeFullName(FeedbackType type);

// The playback engine; the app has exactly one.
enum class PlayerType { mpv };
// "PlayerType." followed by the name.
QString playerTypeFullName(PlayerType type);

}  // namespace zuvelo
