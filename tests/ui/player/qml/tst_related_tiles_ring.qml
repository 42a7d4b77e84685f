import QtQuick
import QtTest
import Zuvelo.Testing
import Zuvelo.Player
import Zuvelo.Theme

// The rows and the up-next card beneath the player with the keys on them: the tile or card that
// has them wears the theme's ring, over its picture, as the provider's items all have one.
Item {
    id: root
    width: 800
    height: 400

    // A plain red picture.
    readonly property string picture: "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAgAAAAICAIAAABLbSncAAAAEklEQVR4nGP4z8CAFWEXHbQSACj/P8Fu7N9hAAAAAElFTkSuQmCC"
    readonly property var items: [
        { id: "1", name: "One", logo: picture, poster: picture },
        { id: "2", name: "Two", logo: picture, poster: picture },
    ]

    Component {
        id: tileRow
        ListView {
            width: 400; height: 140
            orientation: ListView.Horizontal
            spacing: 12
            model: root.items
            delegate: ChannelTile { }
        }
    }
    Component {
        id: cardRow
        ListView {
            width: 400; height: 240
            orientation: ListView.Horizontal
            model: root.items
            delegate: EnhancedMovieCard { }
        }
    }

    Component {
        id: upNext
        UpNextSection { nextEpisode: ({ title: "Second One", seasonNumber: 1, episodeNumber: 2 }) }
    }
    Item { id: elsewhere; focus: true }

    UiTestCase {
        name: "RelatedTilesRing"
        when: windowShown

        function test_theFocusedPictureIsRinged_data() {
            return [{ tag: "channel tile", row: tileRow }, { tag: "movie card", row: cardRow }]
        }
        function test_theFocusedPictureIsRinged(data) {
            const row = createTemporaryObject(data.row, root)
            tryVerify(() => row.count === 2 && row.itemAtIndex(1) !== null)
            const picture = (index) => row.itemAtIndex(index).children[0].children[0]
            tryVerify(() => picture(0).status === Image.Ready && picture(1).status === Image.Ready,
                      2000, "the pictures load")
            row.forceActiveFocus()
            row.currentIndex = 1
            waitForRendering(row)
            const image = grabImage(row)
            const edge = (index) => {
                const box = row.itemAtIndex(index).children[0]
                const at = box.mapToItem(row, 1, box.height / 2)
                return image.pixel(Math.round(at.x), Math.round(at.y))
            }
            verify(Qt.colorEqual(edge(1), AppTheme.focusRing), "the focused one ringed, seen " + edge(1))
            verify(Qt.colorEqual(edge(0), "#ff0000"), "the other one plain, seen " + edge(0))
        }

        function test_theUpNextCardWearsTheThemesRing() {
            const card = createTemporaryObject(upNext, root)
            compare(framesShown(card).length, 0)
            card.forceActiveFocus(Qt.TabFocusReason)
            verifyThemesRing(card, AppTheme, "up next")
            elsewhere.forceActiveFocus()
            compare(framesShown(card).length, 0)
        }
    }
}
