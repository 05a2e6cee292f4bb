-- For every day of the range, newest first, the records made on that day
-- (days counted at +09:00), with zeros on days without records.
-- Placeholders: see README.md in this folder.
with recursive
  days(date) as (
    select date({{fromDate}}) where date({{fromDate}}) is not null
    union all
    select date(date, '+1 day') from days where date < date({{toDate}})
  )
select
  days.date as date,
  count(logs.id) as sentenceCount,
  coalesce(sum(logs.id is not null and logs.hint_count = 0 and logs.audio_count = 0), 0) as completedSentenceCount,
  coalesce(sum(logs.id is not null and (logs.hint_count <> 0 or logs.audio_count <> 0)), 0) as studyingSentenceCount,
  coalesce(sum(logs.hint_count), 0) as hintCount,
  coalesce(sum(logs.audio_count), 0) as audioCount,
  coalesce(sum(logs.duration_ms), 0) as durationMs
from days
-- The created_at bounds span the day at +09:00 with a second to spare on each
-- side, so the index finds the day's records; the day comparison decides.
left join study_logs as logs
  on logs.created_at >= (unixepoch(days.date) - 32400) * 1000 - 1000
  and logs.created_at < (unixepoch(days.date, '+1 day') - 32400) * 1000 + 1000
  and date(logs.created_at / 1000, 'unixepoch', '+09:00') = days.date
group by days.date
order by days.date desc
