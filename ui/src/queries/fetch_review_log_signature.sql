-- The study log's signature in two parts: the records with an id up to
-- keptId ("kept") and those after it ("after"). Each part counts its records
-- and sums what the review schedule reads of them (which record, which
-- sentence, when, and how it was typed), so a record of the kept part changed
-- or removed since its cards were made gives another signature. Sums use
-- total(), which never fails on overflow; for any real log they are whole
-- numbers the interface reads exactly, and it adds the two parts for the
-- signature of the whole log. lastId is the part's largest id (null when it
-- has no record).
-- The database keeps the sums over every record (study_log_totals): only the
-- side of keptId with fewer ids is summed here, through the primary key, and
-- the other part is the totals less it, so that neither a first computation
-- (keptId 0) nor a later one (keptId near the last id) reads the whole log.
-- Placeholders: keptId (see README.md in this folder).
with
  kept(id) as (select cast({{keptId}} as integer)),
  side(kept_id, scan_kept) as (
    select kept.id, kept.id <= coalesce((select max(id) from study_logs), 0) / 2 from kept
  ),
  scanned as (
    select
    count(id) as recordCount,
    total(id) as idSum,
    total(created_at / 1000) as secondSum,
    total(created_at % 1000) as millisecondSum,
    total((id % 4096) * (created_at % 4096)) as placedTimeSum,
    total(hint_count) as hintSum,
    total(audio_count) as audioSum,
    total(mistake_count) as mistakeSum,
    total(duration_ms) as durationSum,
    total(round(playback_rate * 1000)) as rateSum,
    total(length(file_path) * 65536 + length(sentence_id) * 256
      + unicode(substr(sentence_id, -1))) as textSum
    from study_logs
    where id > (select case when scan_kept then -9223372036854775808 else kept_id end from side)
      and id <= (select case when scan_kept then kept_id else 9223372036854775807 end from side)
  )
select
  'after' as part,
  case when side.scan_kept then totals.record_count - scanned.recordCount else scanned.recordCount end as recordCount,
  case when side.scan_kept then totals.id_sum - scanned.idSum else scanned.idSum end as idSum,
  case when side.scan_kept then totals.second_sum - scanned.secondSum else scanned.secondSum end as secondSum,
  case when side.scan_kept then totals.millisecond_sum - scanned.millisecondSum else scanned.millisecondSum end as millisecondSum,
  case when side.scan_kept then totals.placed_time_sum - scanned.placedTimeSum else scanned.placedTimeSum end as placedTimeSum,
  case when side.scan_kept then totals.hint_sum - scanned.hintSum else scanned.hintSum end as hintSum,
  case when side.scan_kept then totals.audio_sum - scanned.audioSum else scanned.audioSum end as audioSum,
  case when side.scan_kept then totals.mistake_sum - scanned.mistakeSum else scanned.mistakeSum end as mistakeSum,
  case when side.scan_kept then totals.duration_sum - scanned.durationSum else scanned.durationSum end as durationSum,
  case when side.scan_kept then totals.rate_sum - scanned.rateSum else scanned.rateSum end as rateSum,
  case when side.scan_kept then totals.text_sum - scanned.textSum else scanned.textSum end as textSum,
  (select id from study_logs where id > side.kept_id order by id desc limit 1) as lastId
from side, scanned, study_log_totals as totals
union all
select
  'kept' as part,
  case when side.scan_kept then scanned.recordCount else totals.record_count - scanned.recordCount end as recordCount,
  case when side.scan_kept then scanned.idSum else totals.id_sum - scanned.idSum end as idSum,
  case when side.scan_kept then scanned.secondSum else totals.second_sum - scanned.secondSum end as secondSum,
  case when side.scan_kept then scanned.millisecondSum else totals.millisecond_sum - scanned.millisecondSum end as millisecondSum,
  case when side.scan_kept then scanned.placedTimeSum else totals.placed_time_sum - scanned.placedTimeSum end as placedTimeSum,
  case when side.scan_kept then scanned.hintSum else totals.hint_sum - scanned.hintSum end as hintSum,
  case when side.scan_kept then scanned.audioSum else totals.audio_sum - scanned.audioSum end as audioSum,
  case when side.scan_kept then scanned.mistakeSum else totals.mistake_sum - scanned.mistakeSum end as mistakeSum,
  case when side.scan_kept then scanned.durationSum else totals.duration_sum - scanned.durationSum end as durationSum,
  case when side.scan_kept then scanned.rateSum else totals.rate_sum - scanned.rateSum end as rateSum,
  case when side.scan_kept then scanned.textSum else totals.text_sum - scanned.textSum end as textSum,
  (select id from study_logs where id <= side.kept_id order by id desc limit 1) as lastId
from side, scanned, study_log_totals as totals
