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
  -- The library's records with their day, computed once for all the days.
  file_logs as materialized (
    select
      sentence_id, hint_count, audio_count, duration_ms, created_at,
      date(created_at / 1000, 'unixepoch', '+09:00') as day
    from study_logs
    where file_path = {{filePath}}
  ),
  latest_up_to_day as (
    select
      days.date as date,
      file_logs.sentence_id as sentence_id,
      file_logs.hint_count as hint_count,
      file_logs.audio_count as audio_count,
      file_logs.duration_ms as duration_ms,
      row_number() over (
        partition by days.date, file_logs.sentence_id
        order by file_logs.created_at desc
      ) as position
    from days
    join file_logs on file_logs.day <= days.date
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
