-- Lifetime totals over every record of every library; days are local days.
-- The totals are the database's own per-day summary (study_log_days). A UTC
-- day over which the computer's offset from UTC stays the same has its
-- records on at most two local days, those of its first and its last
-- record; the records of any other day are read one by one.
-- Placeholders: none.
with
  utc_days as materialized (
    select *, coalesce(day > 0 and offset_seconds = end_offset_seconds, 0) as steady
    from (
      select
        day,
        first_created_at,
        last_created_at,
        unixepoch(day * 86400, 'unixepoch', 'localtime') - day * 86400 as offset_seconds,
        unixepoch(day * 86400 + 86399, 'unixepoch', 'localtime') - (day * 86400 + 86399) as end_offset_seconds
      from study_log_days
    )
  ),
  local_days(day) as (
    select (first_created_at / 1000 + offset_seconds) / 86400 from utc_days where steady
    union all
    select (last_created_at / 1000 + offset_seconds) / 86400 from utc_days where steady
    union all
    select cast(julianday(date(logs.created_at / 1000, 'unixepoch', 'localtime')) - 2440587.5 as integer)
    from utc_days
    join study_logs as logs
      on logs.created_at between utc_days.first_created_at and utc_days.last_created_at
    where not utc_days.steady
  )
select
  coalesce(sum(record_count), 0) as sentenceCount,
  coalesce(sum(hint_count), 0) as hintCount,
  coalesce(sum(audio_count), 0) as audioCount,
  coalesce(sum(duration_ms), 0) as durationMs,
  (select count(distinct day) from local_days) as days
from study_log_days
