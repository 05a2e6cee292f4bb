-- For each day of the range, newest first: the sentences of one library
-- studied on that day or before, judged by each one's latest record up to that
-- day. Days are counted at +09:00. Days before the first record have no row.
-- Placeholders: see README.md in this folder.
with recursive
  days(date) as (
    select date({{fromDate}}) where date({{fromDate}}) is not null
    union all
    select date(date, '+1 day') from days where date < date({{toDate}})
  ),
  -- The first and last day of the list, and created_at bounds around them
  -- at +09:00 with a second to spare on each side (the day comparisons
  -- decide; the bounds let the index find the records).
  range(first_day, last_day, first_ms, end_ms) as materialized (
    select min(date), max(date),
      (unixepoch(min(date)) - 32400) * 1000 - 1000,
      (unixepoch(max(date), '+1 day') - 32400) * 1000 + 1000
    from days
  ),
  -- Each sentence's latest time before the first day.
  before_range as (
    select sentence_id, max(created_at) as created_at
    from range cross join study_logs
    where file_path = {{filePath}}
      and created_at < range.first_ms + 2000
      and date(created_at / 1000, 'unixepoch', '+09:00') < range.first_day
    group by sentence_id
  ),
  -- The records that can be a sentence's latest up to a day of the list:
  -- its latest before the first day (every one of them when several share
  -- that time) and its records on the days of the list.
  candidates as materialized (
    select s.sentence_id, s.hint_count, s.audio_count, s.duration_ms, s.created_at,
      date(s.created_at / 1000, 'unixepoch', '+09:00') as day
    from before_range
    join study_logs as s
      on s.file_path = {{filePath}} and s.sentence_id = before_range.sentence_id
      and s.created_at = before_range.created_at
    union all
    select sentence_id, hint_count, audio_count, duration_ms, created_at,
      date(created_at / 1000, 'unixepoch', '+09:00') as day
    from range cross join study_logs
    where file_path = {{filePath}}
      and created_at >= range.first_ms and created_at < range.end_ms
      and date(created_at / 1000, 'unixepoch', '+09:00') between range.first_day and range.last_day
  ),
  latest_up_to_day as (
    select
      days.date as date,
      candidates.sentence_id as sentence_id,
      candidates.hint_count as hint_count,
      candidates.audio_count as audio_count,
      candidates.duration_ms as duration_ms,
      row_number() over (
        partition by days.date, candidates.sentence_id
        order by candidates.created_at desc
      ) as position
    from days
    join candidates on candidates.day <= days.date
  )
select
  date,
  count(*) as sentenceCount,
  count(distinct case when hint_count = 0 and audio_count = 0 then sentence_id end) as completedSentenceCount,
  count(distinct case when hint_count <> 0 or audio_count <> 0 then sentence_id end) as studyingSentenceCount,
  coalesce(sum(hint_count), 0) as hintCount,
  coalesce(sum(audio_count), 0) as audioCount,
  coalesce(sum(duration_ms), 0) as durationMs
from latest_up_to_day
where position = 1
group by date
order by date desc
