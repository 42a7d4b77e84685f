-- Signed-in users send feedback too (on signing out): their inserts draw on the same sequence.
grant usage on sequence public.user_feedback_id_seq to authenticated;
