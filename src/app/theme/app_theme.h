#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace zuvelo {

// The application's one look: a dark theme with a teal primary. Screens read the palette,
// fonts and component metrics from here instead of repeating values.
class AppTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    // Colour roles
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor onError MEMBER onError CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor onSurface MEMBER onSurface CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor onBackground MEMBER onBackground CONSTANT)
    Q_PROPERTY(QColor pageBackground MEMBER pageBackground CONSTANT)
    Q_PROPERTY(QColor secondaryText MEMBER secondaryText CONSTANT)
    Q_PROPERTY(QColor hintText MEMBER hintText CONSTANT)
    // Components
    Q_PROPERTY(QColor appBarBackground MEMBER surface CONSTANT)
    Q_PROPERTY(QColor cardColor MEMBER cardColor CONSTANT)
    Q_PROPERTY(int cardRadius MEMBER cardRadius CONSTANT)
    Q_PROPERTY(int cardElevation MEMBER cardElevation CONSTANT)
    Q_PROPERTY(QColor inputFill MEMBER inputFill CONSTANT)
    Q_PROPERTY(int inputRadius MEMBER inputRadius CONSTANT)
    Q_PROPERTY(int focusedBorderWidth MEMBER focusedBorderWidth CONSTANT)
    // The one focus ring of every focusable control (cards, rows, buttons): see FocusRing.qml.
    Q_PROPERTY(QColor focusRing MEMBER focusRing CONSTANT)
    Q_PROPERTY(QColor focusRingEdge MEMBER focusRingEdge CONSTANT)
    Q_PROPERTY(int focusRingWidth MEMBER focusRingWidth CONSTANT)
    Q_PROPERTY(int errorBorderWidth MEMBER errorBorderWidth CONSTANT)
    Q_PROPERTY(int buttonRadius MEMBER buttonRadius CONSTANT)
    Q_PROPERTY(int iconSize MEMBER iconSize CONSTANT)
    Q_PROPERTY(QColor divider MEMBER divider CONSTANT)
    Q_PROPERTY(QColor navSelected MEMBER primary CONSTANT)
    Q_PROPERTY(QColor navUnselected MEMBER secondaryText CONSTANT)
    Q_PROPERTY(QColor progressTrack MEMBER inputFill CONSTANT)
    Q_PROPERTY(QColor primaryTint MEMBER primaryTint CONSTANT)
    Q_PROPERTY(QColor primaryGlow MEMBER primaryGlow CONSTANT)
    // The player: what is drawn over or instead of the video
    Q_PROPERTY(QColor videoBackground MEMBER videoBackground CONSTANT)
    Q_PROPERTY(QColor onVideo MEMBER onVideo CONSTANT)
    Q_PROPERTY(QColor videoHint MEMBER videoHint CONSTANT)
    Q_PROPERTY(QColor videoError MEMBER videoError CONSTANT)
    Q_PROPERTY(QColor videoScrim MEMBER videoScrim CONSTANT)
    Q_PROPERTY(QColor videoOverlay MEMBER videoOverlay CONSTANT)
    Q_PROPERTY(QColor modalVeil MEMBER modalVeil CONSTANT)
    // Whether the application reads from the right (Arabic): chevrons and arrows flip with it.
    Q_PROPERTY(bool mirrored READ mirrored NOTIFY mirroredChanged)
    // Text styles
    Q_PROPERTY(QFont displayLarge READ displayLarge CONSTANT)
    Q_PROPERTY(QFont displayMedium READ displayMedium CONSTANT)
    Q_PROPERTY(QFont displaySmall READ displaySmall CONSTANT)
    Q_PROPERTY(QFont headlineMedium READ headlineMedium CONSTANT)
    Q_PROPERTY(QFont bodyLarge READ bodyLarge CONSTANT)
    Q_PROPERTY(QFont bodyMedium READ bodyMedium CONSTANT)
    Q_PROPERTY(QFont bodySmall READ bodySmall CONSTANT)
    Q_PROPERTY(QFont labelLarge READ labelLarge CONSTANT)

public:
    static AppTheme* create(QQmlEngine*, QJSEngine*);
    // The one theme; the same object for C++ and QML.
    static AppTheme& darkTheme();

    QString fontFamily() const { return QStringLiteral("Poppins"); }
    QFont displayLarge() const { return font(32, QFont::Bold); }
    QFont displayMedium() const { return font(28, QFont::Bold); }
    QFont displaySmall() const { return font(24, QFont::DemiBold); }
    QFont headlineMedium() const { return font(20, QFont::DemiBold); }
    QFont bodyLarge() const { return font(16, QFont::Normal); }
    QFont bodyMedium() const { return font(14, QFont::Normal); }
    QFont bodySmall() const { return font(12, QFont::Normal); }
    QFont labelLarge() const;

    bool mirrored() const;
    // The arrow key as a left-to-right reader means it, so a handler that steps along a row
    // with Left/Right follows the row's visual order when the layout is mirrored.
    Q_INVOKABLE int readingKey(int key) const;

    const QColor primary{0x00, 0x82, 0x9B};
    const QColor onPrimary{Qt::white};
    const QColor secondary{0xFF, 0xA5, 0x00};
    const QColor onSecondary{Qt::white};
    const QColor error{0xFF, 0x52, 0x52};
    const QColor onError{Qt::white};
    const QColor surface{0x1A, 0x1F, 0x26};
    const QColor onSurface{Qt::white};
    const QColor background{0x12, 0x12, 0x12};
    const QColor onBackground{Qt::white};
    const QColor pageBackground{0x0F, 0x14, 0x19};
    const QColor secondaryText{0xB0, 0xB8, 0xC1};
    const QColor hintText{0x6B, 0x72, 0x80};
    const QColor cardColor{0x1E, 0x25, 0x2E};
    const QColor inputFill{0x25, 0x2B, 0x35};
    const QColor divider{0x2D, 0x35, 0x42};
    const QColor primaryTint = QColor::fromRgbF(0.0f, 0.51f, 0.61f, 0.2f);
    const QColor primaryGlow = QColor::fromRgbF(0.0f, 0.51f, 0.61f, 0.3f);
    const QColor videoBackground{Qt::black};
    const QColor onVideo{Qt::white};
    const QColor videoHint{0xD0, 0xD0, 0xD0};
    const QColor videoError{0xFF, 0x8A, 0x80};
    const QColor videoScrim = QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.7f);
    const QColor videoOverlay = QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.87f);
    // Behind a modal dialog: darkens the dark theme, where a light wash would glare.
    const QColor modalVeil = QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.6f);
    const int cardRadius = 12;
    const int cardElevation = 4;
    const int inputRadius = 8;
    const int focusedBorderWidth = 2;
    const QColor focusRing{Qt::white};
    // A hairline inside the ring, so it still shows on a white face or a bright poster.
    const QColor focusRingEdge = QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.45f);
    const int focusRingWidth = 3;
    const int errorBorderWidth = 1;
    const int buttonRadius = 8;
    const int iconSize = 24;

signals:
    void mirroredChanged();

private:
    AppTheme() = default;
    QFont font(int pixelSize, QFont::Weight weight) const;
};

}  // namespace zuvelo
