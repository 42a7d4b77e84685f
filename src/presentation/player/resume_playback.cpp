/*
 * Judges and formats playback positions from the numbers passed in, without any state.
 */
#include "presentation/player/resume_playback.h"

#include <algorithm>

namespace zuvelo {

bool ResumePlayback::needsDialog(int position, int totalDuration)
{
    // An unknown length counts as 0, below the lower bound, so nothing is asked.
    const double ratio = totalDuration < 1 ? 0.0 : double(position) / totalDuration;
    return ratio >= 0.05 && ratio <= 0.95;
}

double ResumePlayback::progress(int position, int totalDuration)
{
    return totalDuration < 1 ? 0.0 : std::clamp(double(position) / totalDuration, 0.0, 1.0);
}

QString ResumePlayback::formatDuration(int seconds)
{
    // 3909 seconds give 1 hour, 65 - 60 = 5 minutes and 3909 - 3900 = 9 seconds.
    const int hours = seconds / 3600;
    const int minutes = seconds / 60 - hours * 60;
    const int rest = seconds - (seconds / 60) * 60;
    if (hours >= 1)
        return tr("%1h %2m %3s").arg(hours).arg(minutes).arg(rest);
    if (minutes >= 1)
        return tr("%1m %2s").arg(minutes).arg(rest);
    return tr("%1s").arg(rest);
}

}  // namespace zuvelo
