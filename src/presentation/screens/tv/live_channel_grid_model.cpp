/*
 * Turns a channel record into the values a tile shows, each role read by a small function in the
 * table handed to the base model. Logo and initials pass through the static helpers below.
 */
#include "presentation/screens/tv/live_channel_grid_model.h"

#include <QUrl>

namespace zuvelo {

LiveChannelGridModel::LiveChannelGridModel(QObject* parent)
    : ChannelGridModel(
          {{NameRole, "name", [](const Channel& channel) -> QVariant { return channel.name(); }},
           {LogoRole, "logo", [](const Channel& channel) -> QVariant { return loadableLogo(channel); }},
           {InitialsRole, "initials",
            [](const Channel& channel) -> QVariant { return initials(channel.name()); }},
           {ChannelIdRole, "channelId", [](const Channel& channel) -> QVariant { return channel.id(); }},
           {GroupRole, "group",
            [](const Channel& channel) -> QVariant { return channel.group().value_or(QString()); }}},
          parent)
{}

QString LiveChannelGridModel::loadableLogo(const Channel& channel)
{
    const auto logo = channel.utf8(ChannelText::logo);
    if (logo.isEmpty())
        return {};
    const QUrl url(logo.toString(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return {};
    return url.toString();
}

QString LiveChannelGridModel::initials(const QString& name)
{
    // "bbc news" gives "BB", and an empty name gives an empty string.
    return name.left(2).toUpper();
}

}  // namespace zuvelo
