-- The study records as the review schedule reads them from the first on, a
-- part at a time in log order (by time, then id): the records with an id up
-- to lastId that come after the record with time afterAt and id afterId
-- (the last one of the part before; a time before any record's for the
-- first part), at most perRead of them. Each part is found through the
-- index on the time, however far into the log it lies. Besides id, the
-- columns are those of fetch_review_records.sql.
-- Placeholders: afterAt, afterId, lastId and perRead (see README.md in this
-- folder).
select
  id,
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
where created_at >= {{afterAt}}
  and (created_at > {{afterAt}} or id > {{afterId}})
  and id <= {{lastId}}
order by created_at, id
limit cast({{perRead}} as integer)
