-- Lifetime number of mistakes over every record of every library, from the
-- database's own per-day summary (study_log_days).
select coalesce(sum(mistake_count), 0) as mistakeCount
from study_log_days
