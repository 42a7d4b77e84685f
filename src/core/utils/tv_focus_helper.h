#pragma once

#include "core/utils/navigation_direction.h"

#include <QSizeF>
#include <QString>

#include <optional>

namespace zuvelo {

// Whether the remote-control layout is used, and the key handling every TV screen shares.
// Stateless: the view-dependent parts take the view's logical size.
class TVFocusHelper {
public:
    TVFocusHelper() = delete;

    static bool isDesktopPlatform();
    // The size test for a non-desktop device; false on a desktop.
    static bool isTVDevice(QSizeF viewSize);
    // The size test alone, without the platform check.
    static bool looksLikeTV(QSizeF viewSize);
    static bool shouldUseTVLayout(QSizeF viewSize);
    // A development build's switch that makes the layout test answer touch on a desktop too, so
    // the touch layout can be seen and tested there. Off unless the app turns it on.
    static void setTouchLayoutForced(bool forced);
    static bool isTouchLayoutForced();
    // Sign in by QR pairing instead of e-mail and password.
    static bool requiresQRLogin(QSizeF viewSize);

    // What the shared remote-key handling does with one key event.
    struct DPadAction {
        enum Kind { notHandled, move, select, consume } kind = notHandled;
        NavigationDirection direction = NavigationDirection::up;  // for move
    };
    // Only key-down events count (not repeats); arrows move, Select/Enter select, Escape and the
    // remote's back key are swallowed. Game-pad A is not a select key here.
    static DPadAction dpadAction(int key, bool keyDown, bool autoRepeat);

    static QString platformName();
};

}  // namespace zuvelo
