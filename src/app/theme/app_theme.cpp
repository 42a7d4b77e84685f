#include "app/theme/app_theme.h"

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
    return theme;
}

QFont AppTheme::font(int pixelSize, QFont::Weight weight) const
{
    // "Poppins" ships outside the program; where it is missing the system sans-serif stands in.
    QFont f;
    f.setFamilies({fontFamily(), QStringLiteral("DejaVu Sans"), QStringLiteral("sans-serif")});
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

QFont AppTheme::labelLarge() const
{
    QFont f = font(14, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return f;
}

}  // namespace zuvelo
