import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.App
import Zuvelo.Screens.Splash
import Zuvelo.L10n

// The frame of the account screens: a back arrow (none when `backVisible` is false), a centred
// scrolling column, and a notice bar at the bottom.
Page {
    id: page
    property bool backVisible: true
    // What the back arrow does; closing the page by default.
    signal back()
    default property alias content: column.data
    property alias notice: notice
    // Where the keys go when the page comes to the top.
    property Item firstFocus: null
    StackView.onActivated: {
        if (firstFocus)
            firstFocus.forceActiveFocus(Qt.TabFocusReason)
        console.info("📄 Screen ready:", objectName)
    }

    background: Rectangle { color: AppTheme.pageBackground }
    // Back to the page below; with none (the stack was replaced on the way here), to the page a
    // signed-out user starts on.
    onBack: {
        if (StackView.view && StackView.view.depth > 1)
            StackView.view.pop()
        else
            AppRouter.go(SplashController.signedOutStart())
    }
    // The keys' way back, the road the arrow takes (the window's Escape calls it too).
    function goBack() {
        if (backVisible)
            back()
    }
    Keys.onEscapePressed: goBack()

    header: AppPageHeader {
        visible: page.backVisible
        backTip: Localization.tr("common.go_back", Localization.language)
        // The keys' way back is Escape; Tab walks the form alone.
        backButton.focusPolicy: Qt.NoFocus
        onBack: page.back()
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        // Room above and below the form, so that it neither touches the header nor ends at the
        // window's edge.
        contentHeight: column.implicitHeight + 2 * column.y
        ColumnLayout {
            id: column
            width: Math.min(scroll.availableWidth - 48, 440)
            x: (scroll.availableWidth - width) / 2
            y: 24
            spacing: 14
        }
    }

    // The item the keys reach stays in view, so no focus ring sits below the edge.
    FocusInView {
        flickable: scroll.contentItem
        content: column
        active: page.StackView.status === StackView.Active
    }

    AppSnackBar { id: notice }
}
