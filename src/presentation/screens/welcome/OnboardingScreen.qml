import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zuvelo.Theme
import Zuvelo.App
import Zuvelo.L10n
import Zuvelo.Screens.Welcome

// Five pages of viewing preferences (welcome, languages, content types, genres, region and HD),
// stored at the end or on "Skip", then home. Pages change only through the buttons; Tab and the
// arrows move between the choices and the buttons, Return toggles a choice, Escape goes back.
Page {
    id: page
    objectName: "onboardingScreen"

    function tr(key) { return Localization.tr(key, Localization.language) }
    function optionText(option) {
        return tr("welcome.onboarding.option." + option.toLowerCase().replace(/[^a-z0-9]+/g, "_"))
    }
    function nextPage() {
        if (!answers.canProceed)
            return
        if (answers.currentPage === 4)
            complete(answers.answersJson())
        else
            answers.currentPage = answers.currentPage + 1
    }
    function previousPage() {
        if (answers.currentPage > 0)
            answers.currentPage = answers.currentPage - 1
    }
    function complete(json) {
        if (!WelcomeController.saveUserPreferences(json))
            snack.show(page.tr("welcome.onboarding.save_failed"), false)
    }
    function focusPage() {
        const first = [null, languageChips.itemAt(0), typeCards.itemAt(0), genreChips.itemAt(0),
                       regionChips.itemAt(0)][answers.currentPage]
        if (first)
            first.forceActiveFocus(Qt.TabFocusReason)
        else
            primary.forceActiveFocus(Qt.TabFocusReason)
    }
    readonly property var contentIcons: ({
        "Live TV": "📺", "Movies": "🎬", "Series": "📼", "Sports": "⚽",
        "News": "📰", "Kids": "🧸", "Documentary": "🎞", "Music": "🎵"
    })

    OnboardingState {
        id: answers
        onCurrentPageChanged: console.info("📝 Onboarding page:", currentPage + 1)
    }

    background: Rectangle { color: "#0F1419" }
    StackView.onActivated: { focusPage(); console.info("📄 Screen ready:", objectName) }
    Component.onCompleted: Qt.callLater(focusPage)
    Keys.onEscapePressed: previousPage()
    Keys.onBackPressed: previousPage()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 32
        spacing: 24

        RowLayout {
            Layout.fillWidth: true
            spacing: 16
            ProgressBar {
                objectName: "onboardingProgress"
                Layout.fillWidth: true
                from: 0; to: 1
                value: (answers.currentPage + 1) / 5
                background: Rectangle { implicitHeight: 6; radius: 3; color: "#252B35" }
                contentItem: Item {
                    Rectangle { width: parent.width * (answers.currentPage + 1) / 5; height: 6; radius: 3; color: AppTheme.primary }
                }
            }
            Label { textFormat: Text.PlainText; objectName: "pageLabel"; text: (answers.currentPage + 1) + "/5"; color: "#B0B8C1"; font.pixelSize: 14 }
        }

        StackLayout {
            id: pages
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: answers.currentPage
            // The page shown takes the keys at once: a key pressed right after "Continue" reaches
            // its first choice, not "Continue" again.
            onCurrentIndexChanged: page.focusPage()

            // 0: welcome. The texts take the page's width (a layout grows no wider than its
            // children allow), so the page is centred in the window, not in its left part.
            ColumnLayout {
                objectName: "welcomePage"
                spacing: 16
                Item { Layout.fillHeight: true }
                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    width: 96; height: 96; radius: 48; color: Qt.rgba(0, 0.51, 0.61, 0.2)
                    Label { anchors.centerIn: parent; text: "📺"; font.pixelSize: 44 }
                }
                Label { objectName: "welcomeTitle"; Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap; text: page.tr("welcome.onboarding.welcome_title"); color: "white"; font.pixelSize: 30; font.bold: true }
                Label { Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap; text: page.tr("welcome.onboarding.welcome_subtitle"); color: "#B0B8C1"; font.pixelSize: 16 }
                Repeater {
                    model: [["🌐", "multi_language"], ["🗂", "content_types"], ["❤", "favorite_genres"]]
                    Rectangle {
                        objectName: "welcomeFeature_" + index
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: Math.min(page.width - 64, 520)
                        height: 68; radius: 12; color: "#1E252E"
                        RowLayout {
                            anchors.fill: parent; anchors.margins: 16; spacing: 16
                            // One width for every glyph, so the texts of the three rows line up.
                            Label { textFormat: Text.PlainText; Layout.preferredWidth: 36; horizontalAlignment: Text.AlignHCenter; text: modelData[0]; font.pixelSize: 26 }
                            ColumnLayout {
                                objectName: "welcomeFeatureTexts"
                                Layout.fillWidth: true
                                spacing: 2
                                Label { Layout.fillWidth: true; elide: Text.ElideRight; textFormat: Text.PlainText; text: page.tr("welcome.onboarding." + modelData[1]); color: "white"; font.pixelSize: 16; font.bold: true }
                                Label { Layout.fillWidth: true; elide: Text.ElideRight; textFormat: Text.PlainText; text: page.tr("welcome.onboarding." + modelData[1] + "_line"); color: "#B0B8C1"; font.pixelSize: 13 }
                            }
                        }
                    }
                }
                Item { Layout.fillHeight: true }
            }

            // 1: languages
            ColumnLayout {
                spacing: 12
                Label { text: page.tr("welcome.onboarding.languages_title"); color: "white"; font.pixelSize: 28; font.bold: true }
                Label { text: page.tr("welcome.onboarding.languages_subtitle"); color: "#B0B8C1"; font.pixelSize: 15 }
                Flow {
                    Layout.fillWidth: true
                    spacing: 12
                    Repeater {
                        id: languageChips
                        model: answers.languageOptions
                        SelectChip {
                            objectName: "language_" + modelData
                            text: page.optionText(modelData)
                            selected: answers.languages.indexOf(modelData) >= 0
                            onToggled: answers.toggleLanguage(modelData)
                        }
                    }
                }
                Item { Layout.fillHeight: true }
            }

            // 2: content types
            ColumnLayout {
                spacing: 12
                Label { text: page.tr("welcome.onboarding.types_title"); color: "white"; font.pixelSize: 28; font.bold: true }
                Label { text: page.tr("welcome.onboarding.types_subtitle"); color: "#B0B8C1"; font.pixelSize: 15 }
                GridLayout {
                    Layout.fillWidth: true
                    columns: 2
                    rowSpacing: 12; columnSpacing: 12
                    Repeater {
                        id: typeCards
                        model: answers.contentTypeOptions
                        SelectChip {
                            objectName: "type_" + modelData
                            card: true
                            Layout.fillWidth: true
                            // Four rows of cards and the buttons fit a 720-high window.
                            Layout.preferredHeight: 96
                            glyph: page.contentIcons[modelData] || "🗂"
                            text: page.optionText(modelData)
                            selected: answers.contentTypes.indexOf(modelData) >= 0
                            onToggled: answers.toggleContentType(modelData)
                        }
                    }
                }
                Item { Layout.fillHeight: true }
            }

            // 3: genres
            ColumnLayout {
                spacing: 12
                Label { text: page.tr("welcome.onboarding.genres_title"); color: "white"; font.pixelSize: 28; font.bold: true }
                Label { text: page.tr("welcome.onboarding.genres_subtitle"); color: "#B0B8C1"; font.pixelSize: 15 }
                Flow {
                    Layout.fillWidth: true
                    spacing: 12
                    Repeater {
                        id: genreChips
                        model: answers.genreOptions
                        SelectChip {
                            objectName: "genre_" + modelData
                            text: page.optionText(modelData)
                            selected: answers.genres.indexOf(modelData) >= 0
                            onToggled: answers.toggleGenre(modelData)
                        }
                    }
                }
                Item { Layout.fillHeight: true }
            }

            // 4: region and quality
            ColumnLayout {
                spacing: 12
                Label { text: page.tr("welcome.onboarding.final_title"); color: "white"; font.pixelSize: 28; font.bold: true }
                Label { text: page.tr("welcome.onboarding.final_subtitle"); color: "#B0B8C1"; font.pixelSize: 15 }
                Label { topPadding: 8; text: page.tr("welcome.onboarding.region"); color: "white"; font.pixelSize: 18; font.bold: true }
                Flow {
                    Layout.fillWidth: true
                    spacing: 12
                    Repeater {
                        id: regionChips
                        model: answers.regionOptions
                        SelectChip {
                            objectName: "region_" + modelData
                            text: page.optionText(modelData)
                            selected: answers.region === modelData
                            onToggled: answers.toggleRegion(modelData)
                        }
                    }
                }
                Label { topPadding: 8; text: page.tr("welcome.onboarding.quality"); color: "white"; font.pixelSize: 18; font.bold: true }
                Rectangle {
                    Layout.fillWidth: true
                    height: 64; radius: 12; color: "#1E252E"
                    FocusRing { radius: parent.radius; shown: hdSwitch.activeFocus }
                    RowLayout {
                        anchors.fill: parent; anchors.margins: 16
                        // The texts take the row's width (a layout grows no wider than its children
                        // allow), so the switch sits at the trailing edge.
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label { Layout.fillWidth: true; text: page.tr("welcome.onboarding.hd_only"); color: "white"; font.pixelSize: 16; font.bold: true; elide: Text.ElideRight }
                            Label { Layout.fillWidth: true; text: page.tr("welcome.onboarding.hd_only_line"); color: "#B0B8C1"; font.pixelSize: 13; elide: Text.ElideRight }
                        }
                        Switch {
                            id: hdSwitch
                            objectName: "hdOnlySwitch"
                            checked: answers.hdOnly
                            onToggled: answers.hdOnly = checked
                            Keys.onReturnPressed: toggle()
                            Keys.onEnterPressed: toggle()
                            palette.highlight: AppTheme.primary
                        }
                    }
                }
                Item { Layout.fillHeight: true }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            AppButton {
                id: secondary
                objectName: answers.currentPage === 0 ? "skipButton" : "backButton"
                variant: "text"
                contentColor: AppTheme.secondaryText
                text: answers.currentPage === 0 ? page.tr("welcome.onboarding.skip") : page.tr("welcome.onboarding.back")
                onClicked: answers.currentPage === 0 ? page.complete(answers.skippedJson()) : page.previousPage()
                KeyNavigation.right: primary
            }
            Item { Layout.fillWidth: true }
            AppButton {
                id: primary
                objectName: "continueButton"
                text: answers.currentPage === 4 ? page.tr("welcome.onboarding.get_started") : page.tr("welcome.onboarding.continue")
                enabled: answers.canProceed
                focusPolicy: Qt.StrongFocus
                onClicked: page.nextPage()
                KeyNavigation.left: secondary
            }
        }
    }

    AppSnackBar { id: snack }
}
