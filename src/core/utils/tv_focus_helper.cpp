/*
 * Decides between TV and touch layout, picks the sign-in method and classifies remote keys. The
 * platform is fixed at compile time and settles most answers on a desktop; elsewhere the view's
 * size decides. The forced-touch switch is the only state, and only the layout choice obeys it.
 */
#include "core/utils/tv_focus_helper.h"

#include "core/logging/log.h"

#include <QSysInfo>
#include <QtCore/qnamespace.h>

#include <algorithm>

namespace zuvelo {

QString TVFocusHelper::platformName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#else
    // On Linux this is the distribution's id, such as "ubuntu", not "linux".
    return QSysInfo::productType().toLower();
#endif
}

bool TVFocusHelper::isDesktopPlatform()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS) || (defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID))
    return true;
#else
    return false;
#endif
}

bool TVFocusHelper::looksLikeTV(QSizeF size)
{
    const double w = size.width();
    const double h = size.height();
    const double shortest = std::min(w, h);
    // Left squared, so the limit of 1'000'000 below means a diagonal of 1000. A 1920x1080 view
    // passes with 4'852'800 and a ratio of 1.78; a 915x412 phone also passes both, and only its
    // shortest side, 412, rules it out.
    const double diagonalSquared = w * w + h * h;
    qCDebug(lcUi).noquote() << "📱 Device Detection:";
    qCDebug(lcUi).noquote() << "   Width:" << w;
    qCDebug(lcUi).noquote() << "   Height:" << h;
    qCDebug(lcUi).noquote() << "   Shortest side:" << shortest;
    qCDebug(lcUi).noquote() << "   Aspect ratio:"
                            << (h > 0 ? QString::number(w / h, 'f', 2) : QStringLiteral("-"));
    qCDebug(lcUi).noquote() << "   Diagonal:" << diagonalSquared;
    qCDebug(lcUi).noquote() << "   Platform:" << platformName();
    // A zero height is no screen at all, never a TV.
    const bool tv = diagonalSquared > 1'000'000 && w > h && h > 0 && w / h > 1.5 && shortest > 500;
    qCDebug(lcUi).noquote() << "   Is TV:" << tv;
    return tv;
}

bool TVFocusHelper::isTVDevice(QSizeF size)
{
    if (isDesktopPlatform()) {
        qCDebug(lcUi).noquote() << "📱 Device Detection: Desktop platform detected, not a TV";
        return false;
    }
    return looksLikeTV(size);
}

namespace {
// One value for the whole process, without locking, so set and read it on the same thread.
bool touchLayoutForced = false;
}  // namespace

void TVFocusHelper::setTouchLayoutForced(bool forced)
{
    touchLayoutForced = forced;
}

bool TVFocusHelper::isTouchLayoutForced()
{
    return touchLayoutForced;
}

bool TVFocusHelper::shouldUseTVLayout(QSizeF size)
{
    // Must come before the desktop test, which would otherwise answer true and leave the switch
    // without effect there.
    if (touchLayoutForced) {
        qCDebug(lcUi).noquote() << "📱 Layout: touch layout forced by the development switch";
        return false;
    }
    if (isDesktopPlatform()) {
        qCDebug(lcUi).noquote() << "📺 Layout: Desktop platform - using TV layout";
        return true;
    }
    return isTVDevice(size);
}

bool TVFocusHelper::requiresQRLogin(QSizeF size)
{
    // A desktop gets the TV layout but signs in by password, so this answer cannot be derived from
    // shouldUseTVLayout.
    if (isDesktopPlatform()) {
        qCDebug(lcUi).noquote() << "📱 Device Detection: Desktop platform - using email/password login";
        return false;
    }
    return isTVDevice(size);
}

TVFocusHelper::DPadAction TVFocusHelper::dpadAction(int key, bool keyDown, bool autoRepeat)
{
    // A held key acts once: its repeats and its release come back as notHandled, even for keys
    // whose press is consumed.
    if (!keyDown || autoRepeat)
        return {};
    if (const auto direction = KeyToDirection::toDirection(key))
        return {DPadAction::move, *direction};
    if (key == Qt::Key_Select || key == Qt::Key_Enter || key == Qt::Key_Return)
        return {DPadAction::select};
    if (key == Qt::Key_Escape || key == Qt::Key_Back)
        return {DPadAction::consume};
    return {};
}

}  // namespace zuvelo
