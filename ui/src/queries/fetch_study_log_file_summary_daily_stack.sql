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
  -- The times of the records that can be a sentence's latest up to a day of
  -- the list, read from the index alone: its latest before the first day, and
  -- those on the days of the list.
  latest_before as materialized (
    select sentence_id, max(created_at) as created_at
    from study_logs
    where file_path = {{filePath}}
      and created_at < (select first_ms + 2000 from range)
      and date(created_at / 1000, 'unixepoch', '+09:00') < (select first_day from range)
    group by sentence_id
  ),
  times_in_range as materialized (
    select distinct sentence_id, created_at
    from study_logs
    where file_path = {{filePath}}
      and created_at >= (select first_ms from range) and created_at < (select end_ms from range)
      and date(created_at / 1000, 'unixepoch', '+09:00') between (select first_day from range)
        and (select last_day from range)
  ),
  -- Their records (every one of them where several share a time).
  candidates as materialized (
    select s.sentence_id, s.hint_count, s.audio_count, s.duration_ms, s.created_at,
      date(s.created_at / 1000, 'unixepoch', '+09:00') as day
    from latest_before
    cross join study_logs as s
      on s.file_path = {{filePath}} and s.sentence_id = latest_before.sentence_id
      and s.created_at = latest_before.created_at
    union all
    select s.sentence_id, s.hint_count, s.audio_count, s.duration_ms, s.created_at,
      date(s.created_at / 1000, 'unixepoch', '+09:00') as day
    from times_in_range
    cross join study_logs as s
      on s.file_path = {{filePath}} and s.sentence_id = times_in_range.sentence_id
      and s.created_at = times_in_range.created_at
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
