-- The study records as the review schedule reads them from the first on, a
-- part at a time in log order (by time, then id): the records with an id up
-- to lastId that come after the record with time afterAt and id afterId
-- (the last one of the part before; a time before any record's for the
-- first part), at most perRead of them. Each part is found through the
-- index on the time, however far into the log it lies. Besides id, the
-- columns are those of fetch_review_records.sql.
-- The part comes as one row of columns rather than a row a record, so that
-- thousands of records cross to the page as a few texts instead of as many
-- objects: count is the number of records, and each column holds its
-- values in log order, the numbers joined by commas (an empty value for
-- null; the playback rate, a real, as quote() writes it: NULL or the exact
-- value), the texts as a JSON array.
-- Placeholders: afterAt, afterId, lastId and perRead (see README.md in this
-- folder).
with part as (
  select *
  from study_logs
  where created_at >= {{afterAt}}
    and (created_at > {{afterAt}} or id > {{afterId}})
    and id <= {{lastId}}
  order by created_at, id
  limit cast({{perRead}} as integer)
)
select
  count(*) as count,
  group_concat(ifnull(id, '')) as id,
  json_group_array(file_path) as file_path,
  json_group_array(sentence_id) as sentence_id,
  group_concat(ifnull(hint_count, '')) as hint_count,
  group_concat(ifnull(audio_count, '')) as audio_count,
  group_concat(ifnull(duration_ms, '')) as duration_ms,
  group_concat(ifnull(created_at, '')) as created_at,
  group_concat(ifnull(mistake_count, '')) as mistake_count,
  group_concat(quote(playback_rate)) as playback_rate,
  group_concat(ifnull(phrase_pauses, '')) as phrase_pauses
from part
