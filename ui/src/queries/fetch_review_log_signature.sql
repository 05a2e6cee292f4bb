-- The study log's signature in two parts: the records with an id up to
-- keptId ("kept") and those after it ("after"). Each part counts its records
-- and sums what the review schedule reads of them (which record, which
-- sentence, when, and how it was typed), so a record of the kept part changed
-- or removed since its cards were made gives another signature. Sums use
-- total(), which never fails on overflow; for any real log they are whole
-- numbers the interface reads exactly, and it adds the two parts for the
-- signature of the whole log. lastId is the part's largest id (null when it
-- has no record).
-- Placeholders: keptId (see README.md in this folder).
with parts(part, after_id, last_id) as (
  values
    ('kept', -9223372036854775808, cast({{keptId}} as integer)),
    ('after', cast({{keptId}} as integer), 9223372036854775807)
)
select
  part,
  count(logs.id) as recordCount,
  total(logs.id) as idSum,
  total(logs.created_at / 1000) as secondSum,
  total(logs.created_at % 1000) as millisecondSum,
  total((logs.id % 4096) * (logs.created_at % 4096)) as placedTimeSum,
  total(logs.hint_count) as hintSum,
  total(logs.audio_count) as audioSum,
  total(logs.mistake_count) as mistakeSum,
  total(logs.duration_ms) as durationSum,
  total(round(logs.playback_rate * 1000)) as rateSum,
  total(length(logs.file_path) * 65536 + length(logs.sentence_id) * 256
    + unicode(substr(logs.sentence_id, -1))) as textSum,
  max(logs.id) as lastId
from parts
left join study_logs as logs on logs.id > parts.after_id and logs.id <= parts.last_id
group by part
