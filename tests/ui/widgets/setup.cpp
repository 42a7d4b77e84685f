// The app's style: a dialog's size depends on its paddings and fonts.
#include <QQuickStyle>

void setUpUiTest()
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
}
