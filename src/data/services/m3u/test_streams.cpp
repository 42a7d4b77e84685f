/*
 * Turns a fixed table of sample videos into Channel objects, building a fresh list on each call.
 */
#include "data/services/m3u/test_streams.h"

namespace zuvelo {

namespace {

// Plain pointers to literals let the table be constexpr. No field may be null: getTestChannels()
// reads the first byte of logo without a null test.
struct Sample {
    const char* name;
    const char* url;
    const char* logo;  // empty: none
};

// Public sample videos and their posters, all over HTTPS.
constexpr Sample kSamples[] = {
    {"Big Buck Bunny", "https://commondatastorage.googleapis.com/gtv-videos-bucket/sample/BigBuckBunny.mp4",
     "https://commondatastorage.googleapis.com/gtv-videos-bucket/sample/images/BigBuckBunny.jpg"},
    {"Elephant Dream", "https://commondatastorage.googleapis.com/gtv-videos-bucket/sample/ElephantsDream.mp4",
     "https://commondatastorage.googleapis.com/gtv-videos-bucket/sample/images/ElephantsDream.jpg"},
    {"For Bigger Blazes",
     "https://commondatastorage.googleapis.com/gtv-videos-bucket/sample/ForBiggerBlazes.mp4", ""},
    {"Sintel", "https://commondatastorage.googleapis.com/gtv-videos-bucket/sample/Sintel.mp4",
     "https://commondatastorage.googleapis.com/gtv-videos-bucket/sample/images/Sintel.jpg"},
};

}  // namespace

QList<Channel> TestStreams::getTestChannels()
{
    QList<Channel> channels;
    for (qsizetype i = 0; i < qsizetype(std::size(kSamples)); ++i) {
        const Sample& sample = kSamples[i];
        ChannelFields fields;
        // The id comes from the row's position, so "Sintel", the fourth row, gets "test_3";
        // inserting a row shifts the ids of those after it.
        fields.id = QStringLiteral("test_%1").arg(i);
        fields.name = QString::fromUtf8(sample.name);
        fields.url = QString::fromUtf8(sample.url);
        // An empty string, as in "For Bigger Blazes", leaves logo at its ChannelFields default
        // instead of assigning an empty text.
        if (*sample.logo)
            fields.logo = QString::fromUtf8(sample.logo);
        fields.group = QStringLiteral("Demo");
        channels.append(Channel(fields));
    }
    return channels;
}

}  // namespace zuvelo
