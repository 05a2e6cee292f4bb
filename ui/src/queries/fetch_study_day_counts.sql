-- The number of finished sentences on each local day with study, oldest
-- first (days in the computer's time zone, as the total summary counts them).
-- Placeholders: none.
select
  date(created_at / 1000, 'unixepoch', 'localtime') as date,
  count(*) as sentenceCount
from study_logs
group by 1
order by 1
