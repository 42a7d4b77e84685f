-- One catalogue row per user and channel: uploads write with upserts on this key, so two
-- uploads never leave a channel twice. Earlier uploads may have left repeats: keep the newest.
delete from public.user_playlists p
using public.user_playlists newer
where newer.user_id = p.user_id
  and newer.channel_id = p.channel_id
  and (newer.created_at, newer.id) > (p.created_at, p.id);

alter table public.user_playlists
  add constraint user_playlists_user_channel_key unique (user_id, channel_id);
