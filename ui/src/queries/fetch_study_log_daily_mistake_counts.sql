-- For every day of the range, newest first, the mistakes of the records made
-- on that day (days counted at +09:00, as the daily summaries count them),
-- with zero on days without records.
-- Placeholders: see README.md in this folder.
with recursive
  days(date) as (
    select date({{fromDate}}) where date({{fromDate}}) is not null
    union all
    select date(date, '+1 day') from days where date < date({{toDate}})
  )
select
  days.date as date,
  coalesce(sum(logs.mistake_count), 0) as mistakeCount
from days
left join study_logs as logs
  on logs.created_at >= (unixepoch(days.date) - 32400) * 1000 - 1000
  and logs.created_at < (unixepoch(days.date, '+1 day') - 32400) * 1000 + 1000
  and date(logs.created_at / 1000, 'unixepoch', '+09:00') = days.date
group by days.date
order by days.date desc
