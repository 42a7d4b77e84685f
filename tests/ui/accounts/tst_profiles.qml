import QtQuick
import QtQuick.Controls
import QtTest
import Zuvelo.App
import Zuvelo.Screens.Auth
import Zuvelo.L10n
import Zuvelo.Theme

// The three profile pages as a user drives them: keys first, then the mouse.
Item {
    id: root
    width: 1000; height: 700
    // Mirrored in Arabic, as the app's window is.
    LayoutMirroring.enabled: AppTheme.mirrored
    LayoutMirroring.childrenInherit: true

    StackView { id: stack; anchors.fill: parent; focus: true }
    Component { id: selection; ProfileSelectionScreen {} }
    Component { id: management; ProfileManagementScreen {} }
    Component { id: creation; ProfileCreateScreen {} }

    SignalSpy { id: pages; target: AppRouter; signalName: "pageReady" }
    SignalSpy { id: created; target: ProfileController; signalName: "created" }

    TestCase {
        name: "Profiles"
        when: windowShown

        function init() { pages.clear(); created.clear(); stack.clear() }
        function cleanup() { Localization.language = "en" }

        function open(component) {
            const page = stack.push(component)
            tryCompare(stack, "busy", false)
            return page
        }
        function lastScreen() {
            tryVerify(() => pages.count > 0)
            return pages.signalArguments[pages.count - 1][0]
        }

        // Runs first (the tests run by name): nobody has created a profile yet.
        function test_1_emptyRun() {
            compare(ProfileController.profiles.length, 0)
            let page = open(management)
            verify(findChild(page, "emptyState").visible)
            tryVerify(() => findChild(page, "createProfileButton").activeFocus)
            keyClick(Qt.Key_Return)
            compare(lastScreen(), "ProfileCreateScreen")

            stack.clear(); pages.clear()
            page = open(selection)
            const grid = findChild(page, "profileGrid")
            tryVerify(() => grid.activeFocus)
            compare(grid.count, 1)  // only "Add Profile"
            keyClick(Qt.Key_Return)
            compare(lastScreen(), "ProfileCreateScreen")
            keyClick(Qt.Key_Down)
            verify(findChild(page, "manageProfilesButton").activeFocus)
            keyClick(Qt.Key_Return)
            compare(lastScreen(), "ProfileManagementScreen")
        }

        function test_2_nameRules_data() {
            return [
                { tag: "blanks only", name: "   ", error: "Please enter a profile name" },
                { tag: "one letter in blanks", name: "  a ", error: "Name must be at least 2 characters" },
            ]
        }
        function test_2_nameRules(data) {
            const page = open(creation)
            const field = findChild(page, "profileNameField")
            tryVerify(() => field.activeFocus)
            field.text = data.name
            keyClick(Qt.Key_Return)
            compare(findChild(page, "nameError").text, data.error)
            compare(created.count, 0)
        }

        function test_3_createWithKeys() {
            open(selection)  // where "Add Profile" opened it from
            const page = open(creation)
            const field = findChild(page, "profileNameField")
            tryVerify(() => field.activeFocus)
            keyClick("J"); keyClick("o")
            // Down to the icons; right to "movie", the 13th; Return picks it.
            keyClick(Qt.Key_Down)
            const icons = findChild(page, "iconStrip")
            verify(icons.activeFocus)
            for (let i = 0; i < 12; ++i)
                keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            compare(page.selectedIcon, "movie")
            compare(findChild(page, "avatarPreview").icon, "movie")
            // The colours start on the default; one to the right is "FFA07A".
            keyClick(Qt.Key_Down)
            verify(findChild(page, "colorStrip").activeFocus)
            keyClick(Qt.Key_Right); keyClick(Qt.Key_Space)
            compare(page.selectedColor, "FFA07A")
            // The kids switch on picks the kids icon; off again keeps it.
            keyClick(Qt.Key_Down)
            const kids = findChild(page, "kidsSwitch")
            verify(kids.activeFocus)
            keyClick(Qt.Key_Space)
            verify(page.kids)
            compare(page.selectedIcon, "child_care")
            keyClick(Qt.Key_Space)
            verify(!page.kids)
            compare(page.selectedIcon, "child_care")
            keyClick(Qt.Key_Down)
            verify(findChild(page, "createProfileButton").activeFocus)
            keyClick(Qt.Key_Return)
            compare(created.count, 1)
            compare(created.signalArguments[0][0], "Profile \"Jo\" created!")
            const made = ProfileController.profiles[0]
            compare(made.name, "Jo")
            compare(made.avatarIcon, "child_care")
            compare(made.avatarColor, "FFA07A")
            compare(made.isKidsProfile, false)
            tryCompare(stack, "depth", 1)  // back to where it was opened from
            compare(stack.currentItem.objectName, "profileSelectionScreen")
        }

        function test_4_createWithMouse() {
            const page = open(creation)
            findChild(page, "profileNameField").text = "  Sam  "
            mouseClick(findChild(page, "kidsSwitch"))
            verify(page.kids)
            mouseClick(findChild(page, "createProfileButton"))
            compare(created.count, 1)
            const made = ProfileController.profiles[1]
            compare(made.name, "Sam")
            verify(made.isKidsProfile)
        }

        function test_5_listsAndGrid() {
            let page = open(management)
            verify(!findChild(page, "emptyState").visible)
            tryVerify(() => findChild(page, "addProfileButton").activeFocus)

            stack.clear()
            page = open(selection)
            const grid = findChild(page, "profileGrid")
            compare(grid.count, 3)  // two profiles and "Add Profile"
            compare(page.columns, 4)
            keyClick(Qt.Key_Right); keyClick(Qt.Key_Right)
            compare(grid.currentIndex, 2)
            keyClick(Qt.Key_Return)
            compare(lastScreen(), "ProfileCreateScreen")
        }

        // The focus ring and the chosen colour's tick stay whole inside their strips, from the
        // first choice to the last, in both reading directions; the strips open on their first
        // choice.
        function test_7_ringsStayInsideTheStrips_data() {
            return [{ tag: "en", language: "en" }, { tag: "ar", language: "ar" }]
        }
        function test_7_ringsStayInsideTheStrips(data) {
            Localization.language = data.language
            compare(root.LayoutMirroring.enabled, data.language === "ar")
            const forward = data.language === "ar" ? Qt.Key_Left : Qt.Key_Right
            const back = data.language === "ar" ? Qt.Key_Right : Qt.Key_Left
            const page = open(creation)
            tryVerify(() => findChild(page, "profileNameField").activeFocus)
            const inside = (item, strip, what) => {
                const x = item.mapToItem(strip, 0, 0).x
                verify(x >= 0 && x + item.width <= strip.width,
                       what + " at " + x + ".." + (x + item.width) + " of " + strip.width)
            }
            for (const name of ["iconStrip", "colorStrip"]) {
                keyClick(Qt.Key_Down)
                const strip = findChild(page, name)
                verify(strip.activeFocus)
                waitForRendering(strip)
                inside(strip.itemAtIndex(0), strip, name + " first choice")
                // The ring, once it and the view have come to rest on the current choice.
                const ring = () => {
                    tryVerify(() => strip.highlightItem.x === strip.currentItem.x && !strip.moving)
                    return strip.highlightItem.children[0]
                }
                for (let i = strip.currentIndex; i < strip.count; ++i) {
                    inside(ring(), strip, name + " ring at " + i)
                    keyClick(forward)
                }
                compare(strip.currentIndex, strip.count - 1)
                for (let i = strip.count - 1; i >= 0; --i) {
                    inside(ring(), strip, name + " ring at " + i)
                    keyClick(back)
                }
                compare(strip.currentIndex, 0)
            }
            const colors = findChild(page, "colorStrip")
            keyClick(Qt.Key_Return)  // the first colour
            compare(page.selectedColor, "FF6B6B")
            const tick = findChild(colors.currentItem, "chosenColorMark")
            verify(tick.visible)
            inside(tick, colors, "tick")
        }

        // Back from "Manage Profiles" by Escape, the keys are on "Manage Profiles" again; back
        // from a new profile, on the grid.
        function test_8_backFromManagingReturnsToTheButton() {
            const page = open(selection)
            const grid = findChild(page, "profileGrid")
            const manage = findChild(page, "manageProfilesButton")
            tryVerify(() => grid.activeFocus)
            keyClick(Qt.Key_Down)
            verify(manage.activeFocus)
            keyClick(Qt.Key_Return)
            compare(lastScreen(), "ProfileManagementScreen")
            const managing = open(management)  // as the app's page host shows it
            tryVerify(() => findChild(managing, "addProfileButton").activeFocus)
            keyClick(Qt.Key_Escape)
            tryCompare(stack, "depth", 1)
            tryCompare(stack, "busy", false)
            tryVerify(() => manage.activeFocus)
            keyClick(Qt.Key_Up)
            verify(grid.activeFocus)
            while (grid.currentIndex < grid.count - 1)
                keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)  // "Add Profile"
            compare(lastScreen(), "ProfileCreateScreen")
            open(creation)
            keyClick(Qt.Key_Escape)
            tryCompare(stack, "depth", 1)
            tryVerify(() => grid.activeFocus)
        }

        // In Arabic a profile's name reads from its avatar, on the row's right, whatever script
        // the name is written in (the profiles are those the tests above made).
        function test_9_namesReadFromTheAvatarInArabic() {
            Localization.language = "ar"
            const page = open(management)
            tryVerify(() => findChild(page, "addProfileButton").activeFocus)
            const name = findChild(page, "profileName")
            const avatar = findChild(page, "profileAvatar")
            verify(name && avatar)
            compare(name.text, ProfileController.profiles[0].name)
            const avatarLeft = avatar.mapToItem(page, 0, 0).x
            const nameRight = name.mapToItem(page, 0, 0).x
                            + (name.effectiveHorizontalAlignment === Text.AlignRight ? name.width : name.contentWidth)
            fuzzyCompare(nameRight, avatarLeft - 16, 1)
        }

        function test_6_columnsFollowTheWidth_data() {
            return [{ tag: "600", width: 600, columns: 2 }, { tag: "601", width: 601, columns: 4 }]
        }
        function test_6_columnsFollowTheWidth(data) {
            compare(ProfileController.selectionColumns(data.width), data.columns)
        }
    }
}
