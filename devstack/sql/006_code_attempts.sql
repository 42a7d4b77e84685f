-- Wrong guesses at an address's one-time codes; after a few the codes are void, so six digits
-- cannot be tried through.
alter table auth.one_time_codes add column failed_attempts integer not null default 0;
