import QtQuick
import QtTest
import Zuvelo.Player

// The card of the next episode beneath the player, right to left: its heading and its texts
// start at the right, beside the picture there, and the episode's number sits in its right corner.
Item {
    id: root
    width: 800
    height: 400
    LayoutMirroring.childrenInherit: true

    Component {
        id: cardComponent
        UpNextSection {
            nextEpisode: ({ title: "Second One", seasonNumber: 1, episodeNumber: 2, duration: "00:27:00" })
        }
    }

    TestCase {
        name: "UpNextMirrored"
        when: windowShown

        function cleanup() { root.LayoutMirroring.enabled = false }

        function test_textsStartAtTheStartingSide_data() {
            return [{ tag: "left to right", mirrored: false }, { tag: "right to left", mirrored: true }]
        }
        function test_textsStartAtTheStartingSide(data) {
            root.LayoutMirroring.enabled = data.mirrored
            const card = createTemporaryObject(cardComponent, root)
            const heading = findChild(card, "upNextHeading")
            const title = findChild(card, "upNextTitle")
            const headingX = heading.mapToItem(card, 0, 0).x
            // The episode's number sits in the picture's corner on the starting side.
            const number = findChild(card, "upNextNumber")
            const picture = number.parent
            const numberX = number.mapToItem(picture, 0, 0).x
            verify(data.mirrored ? numberX + number.width > picture.width - 8 : numberX < 8, "the number's corner")
            if (data.mirrored) {
                verify(headingX + heading.width > card.width - 24, "the heading at the right")
                compare(title.effectiveHorizontalAlignment, Text.AlignRight)
            } else {
                verify(headingX < 24, "the heading at the left")
                compare(title.effectiveHorizontalAlignment, Text.AlignLeft)
            }
        }
    }
}
