-- The study records as the review schedule reads them, oldest first: the
-- library, the sentence and how it was typed, with its mistakes and the
-- listening speed and whether pauses between phrases were on. Those with an id after afterId up to lastId: the records
-- added since the schedule's kept cards were made, or with afterId 0 (ids
-- start at 1) every record up to lastId. The upper bound keeps the read to
-- the records the signature read just before covered.
-- Placeholders: afterId and lastId (see README.md in this folder).
select
  file_path,
  sentence_id,
  hint_count,
  audio_count,
  duration_ms,
  created_at,
  mistake_count,
  playback_rate,
  phrase_pauses
from study_logs
where id > {{afterId}} and id <= {{lastId}}
order by created_at, id
