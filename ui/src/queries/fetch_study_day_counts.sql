-- The number of finished sentences on each local day with study, oldest
-- first (days in the computer's time zone, as the total summary counts them).
-- Read from the database's own summary, one row per UTC day (study_log_days):
-- while the computer's offset from UTC stays the same over a UTC day, a local
-- day is the whole number of days from the epoch of the time plus the offset,
-- so the UTC day's records fall on at most two local days, split at local
-- midnight. A day whose records all fall on one counts as a whole; otherwise
-- the records on the side of midnight with fewer hours are counted (its whole
-- UTC hours, and its part of the hour midnight falls in read from the records)
-- and the rest belong to the other side. The records of a day over which the
-- offset changes are read one by one.
-- Placeholders: none.
with
  utc_days as materialized (
    select
      day, record_count, first_created_at, last_created_at, offset_seconds,
      coalesce(day > 0 and offset_seconds = end_offset_seconds, 0) as steady
    from (
      select
        day,
        record_count,
        first_created_at,
        last_created_at,
        unixepoch(day * 86400, 'unixepoch', 'localtime') - day * 86400 as offset_seconds,
        unixepoch(day * 86400 + 86399, 'unixepoch', 'localtime') - (day * 86400 + 86399) as end_offset_seconds
      from study_log_days
    )
  ),
  steady_days as materialized (
    select
      day,
      record_count,
      offset_seconds,
      (first_created_at / 1000 + offset_seconds) / 86400 as first_local_day,
      (last_created_at / 1000 + offset_seconds) / 86400 as last_local_day
    from utc_days
    where steady
  ),
  -- Days split by local midnight at the second `midnight` since the epoch,
  -- `early` when it falls before noon UTC.
  split_days as materialized (
    select day, record_count, first_local_day, last_local_day, midnight, midnight - day * 86400 < 43200 as early
    from (select *, last_local_day * 86400 - offset_seconds as midnight from steady_days)
    where first_local_day <> last_local_day
  ),
  -- The shorter side of midnight: its local day, its whole hours (of the UTC
  -- day, from first_hour to last_hour) and the times of its part of the hour
  -- midnight falls in (from from_ms to before to_ms; none when midnight falls
  -- on the hour).
  counted_sides as materialized (
    select
      *,
      case when early then first_local_day else last_local_day end as counted_day,
      case when early then last_local_day else first_local_day end as other_day,
      case when early then 0 else (midnight + 3599) / 3600 - day * 24 end as first_hour,
      case when early then midnight / 3600 - 1 - day * 24 else 23 end as last_hour,
      case when early then midnight / 3600 * 3600000 else midnight * 1000 end as from_ms,
      case when early then midnight * 1000 else (midnight + 3599) / 3600 * 3600000 end as to_ms
    from split_days
  ),
  side_counts as materialized (
    select
      counted_day,
      other_day,
      counted_sides.record_count as record_count,
        hour_00 * (0 between first_hour and last_hour) + hour_01 * (1 between first_hour and last_hour) +
        hour_02 * (2 between first_hour and last_hour) + hour_03 * (3 between first_hour and last_hour) +
        hour_04 * (4 between first_hour and last_hour) + hour_05 * (5 between first_hour and last_hour) +
        hour_06 * (6 between first_hour and last_hour) + hour_07 * (7 between first_hour and last_hour) +
        hour_08 * (8 between first_hour and last_hour) + hour_09 * (9 between first_hour and last_hour) +
        hour_10 * (10 between first_hour and last_hour) + hour_11 * (11 between first_hour and last_hour) +
        hour_12 * (12 between first_hour and last_hour) + hour_13 * (13 between first_hour and last_hour) +
        hour_14 * (14 between first_hour and last_hour) + hour_15 * (15 between first_hour and last_hour) +
        hour_16 * (16 between first_hour and last_hour) + hour_17 * (17 between first_hour and last_hour) +
        hour_18 * (18 between first_hour and last_hour) + hour_19 * (19 between first_hour and last_hour) +
        hour_20 * (20 between first_hour and last_hour) + hour_21 * (21 between first_hour and last_hour) +
        hour_22 * (22 between first_hour and last_hour) + hour_23 * (23 between first_hour and last_hour)
        + case when from_ms < to_ms then (
          select count(*) from study_logs as logs where logs.created_at >= from_ms and logs.created_at < to_ms
        ) else 0 end
        as counted
    from counted_sides
    join study_log_days as hours on hours.day = counted_sides.day
  ),
  counts(local_day, record_count) as (
    select first_local_day, record_count from steady_days where first_local_day = last_local_day
    union all
    select counted_day, counted from side_counts
    union all
    select other_day, record_count - counted from side_counts
    union all
    select cast(julianday(date(logs.created_at / 1000, 'unixepoch', 'localtime')) - 2440587.5 as integer), 1
    from utc_days
    join study_logs as logs
      on logs.created_at between utc_days.first_created_at and utc_days.last_created_at
    where not utc_days.steady
  )
select
  date(local_day * 86400, 'unixepoch') as date,
  sum(record_count) as sentenceCount
from counts
group by local_day
order by 1
