-- Who asked for a pairing code, so one client address cannot ask for them without end.
alter table service.tv_pairings add column requested_by text;
create index on service.tv_pairings (requested_by, created_at);
