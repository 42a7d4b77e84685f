/*
 * Provides the one theme object of the process to C++ and QML, and derives fonts and reading
 * direction from it. The direction is read from the application on each call, and QML is told of a
 * change through mirroredChanged.
 */
#include "app/theme/app_theme.h"

#include "core/utils/navigation_direction.h"

#include <QGuiApplication>
#include <QQmlEngine>

namespace zuvelo {

AppTheme& AppTheme::darkTheme()
{
    static AppTheme* theme = new AppTheme;  // lives for the process; QML never owns it
    return *theme;
}

AppTheme* AppTheme::create(QQmlEngine*, QJSEngine*)
{
    AppTheme* theme = &darkTheme();
    QQmlEngine::setObjectOwnership(theme, QQmlEngine::CppOwnership);
    // The static makes the connection once, however many engines call create. The first call needs
    // an existing QGuiApplication, because a later call does not try again.
    static const bool connected = [theme] {
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QObject::connect(app, &QGuiApplication::layoutDirectionChanged, theme,
                             &AppTheme::mirroredChanged);
        return true;
    }();
    Q_UNUSED(connected)
    return theme;
}

QFont AppTheme::font(int pixelSize, QFont::Weight weight) const
{
    // "Poppins" ships outside the program; where it is missing the system sans-serif stands in.
    QFont f;
    // Qt tries the families in this order.
    f.setFamilies({fontFamily(), QStringLiteral("DejaVu Sans"), QStringLiteral("sans-serif")});
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

QFont AppTheme::labelLarge() const
{
    QFont f = font(14, QFont::DemiBold);
    // Absolute spacing is in pixels, so each letter gets half a pixel more.
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return f;
}

bool AppTheme::mirrored() const
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft;
}

int AppTheme::readingKey(int key) const
{
    return KeyToDirection::inReadingOrder(key, QGuiApplication::layoutDirection());
}

}  // namespace zuvelo
