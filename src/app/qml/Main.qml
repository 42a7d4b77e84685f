import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zuvelo.Theme
import Zuvelo.App
import Zuvelo.Widgets
import Zuvelo.Screens.TV
import Zuvelo.Screens.Pairing
import Zuvelo.L10n

// The application window: the router's pages in one stack, the one snack bar for every page.
ApplicationWindow {
    id: window
    visible: true
    width: 1280
    height: 720
    title: "Zuvelo IPTV"
    // The remote-control layout sets a sidebar, a category column and a grid side by side, and
    // crowds them below this size; the touch layout adapts down to a phone's width.
    readonly property bool tvShell: TVServices.shouldUseTVLayout(1280, 720)
    minimumWidth: tvShell ? 1024 : 360
    minimumHeight: tvShell ? 600 : 480
    color: AppTheme.pageBackground

    Material.theme: Material.Dark
    Material.primary: AppTheme.primary
    Material.accent: AppTheme.secondary
    Material.background: AppTheme.pageBackground
    font.family: AppTheme.fontFamily
    // Arabic reads from the right: the whole window mirrors, its pages and popups alike.
    LayoutMirroring.enabled: AppTheme.mirrored
    LayoutMirroring.childrenInherit: true
    // Where the keys are, by the control's name: what a walk of the running app waits for before
    // it presses a key, rather than guessing how long a page takes to settle.
    onActiveFocusItemChanged: {
        const item = activeFocusItem
        const name = !item ? "nothing" : item.objectName || String(item).replace(/[_(].*/, "")
        console.debug("🎯 Keys on:", name)
    }

    StackView {
        id: stack
        objectName: "pageStack"
        anchors.fill: parent
        focus: true
    }

    // A screen name with no page gets the error page, which names it.
    function pageProperties(screen, properties) {
        return ScreenRegistry.isRegistered(screen)
                ? properties : { "message": Localization.tr("common.page_not_found", Localization.language) + screen }
    }

    Connections {
        target: AppRouter
        function onPageReady(screen, properties, mode) {
            const url = ScreenRegistry.urlFor(screen)
            const props = window.pageProperties(screen, properties)
            if (mode === AppRouter.ReplaceStack)
                stack.replace(null, url, props)
            else if (mode === AppRouter.ReplaceTop && stack.depth > 0)
                stack.replace(url, props)
            else
                stack.push(url, props)
        }
        function onNotice(message) { window.showSnack(message, false) }
    }

    ConnectivityIndicator { }

    // A page that takes its time to open (its sign-in check waits on a slow or silent server)
    // shows that it is on its way; a quick one shows nothing. It takes neither keys nor clicks
    // from the page below, which stays usable.
    Rectangle {
        id: navigationBusy
        objectName: "navigationBusy"
        property bool late: false
        anchors.centerIn: parent
        z: 1
        width: 72
        height: 72
        radius: 36
        color: Qt.rgba(0, 0, 0, 0.6)  // seen over a bright poster as over the dark page
        visible: AppRouter.waiting && late
        onVisibleChanged: if (visible) console.info("Page on its way")
        BusyIndicator {
            anchors.centerIn: parent
            enabled: false
            running: navigationBusy.visible
        }
        Timer { interval: 500; running: AppRouter.waiting; onTriggered: navigationBusy.late = true }
        Connections { target: AppRouter; function onWaitingChanged() { navigationBusy.late = false } }
    }

    // Opened by either shell on the menu key or F1, above whatever page is shown.
    QuickAccessOverlay { id: quickAccess }
    Connections {
        target: TVServices
        function onQuickAccessRequested() { if (!quickAccess.visible) quickAccess.open() }
        // A detail page of the TV tabs, above the current page.
        function onPageRequested(screen, properties) {
            stack.push(ScreenRegistry.urlFor(screen), window.pageProperties(screen, properties))
        }
    }

    // The window's snack bar: the pages' bars hand their messages to it, so a message outlives
    // the page that raised it. A page that closes as it reports may also call showSnack; 4 s
    // unless it says otherwise.
    AppSnackBar {
        id: snackBar
        showsItself: true
        Component.onCompleted: SnackHost.bar = snackBar
    }
    function showSnack(message, success, durationMs) { snackBar.show(message, success, durationMs) }

    UpdateRequiredDialog {
        id: updateDialog
        onOpenFailed: (message) => snackBar.show(message, false)
    }
    // The start's notice (a damaged store was reset) stays longer; a click dismisses it.
    AppSnackBar {
        id: startNoticeBar
        showsItself: true
        duration: 15000
        MouseArea { anchors.fill: parent; onClicked: startNoticeBar.visible = false }
    }
    Connections {
        target: MyApp
        function onUpdateAvailable(result) { updateDialog.show(result) }
        function onNoticeReady(message) { startNoticeBar.show(message, false) }
        function onActivationRequested() { window.show(); window.raise(); window.requestActivate() }
        // A pairing link: nothing is handed over before the user says yes.
        function onTvPairRequested(code) { pairDialog.show(code) }
        function onPairingNotice(message, tone) { window.showSnack(message, tone) }
    }

    TVPairConfirmationDialog {
        id: pairDialog
        onPaired: snackBar.show(Localization.tr("pairing.paired_snack", Localization.language), true, 3000)
    }
    // The side drawer's sign-out ends on another page: its outcome shows here.
    Connections {
        target: AppDrawerController
        function onMessage(key, success, durationMs) {
            snackBar.show(Localization.tr(key, Localization.language), success, durationMs)
        }
    }
    // The TV was signed in: the card stays over the pages while the pairing page gives way to
    // the home.
    Component { id: successCard; AnimatedSuccessNotification { } }
    Connections {
        target: TVPairingController
        function onPairingSucceeded(title, message, durationMs) {
            successCard.createObject(window.contentItem, { title: title, message: message, duration: durationMs })
        }
    }

    BackKey { stack: stack }

    Component.onCompleted: MyApp.showFirstPage()
}
