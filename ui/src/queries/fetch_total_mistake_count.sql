-- Lifetime number of mistakes over every record of every library.
select coalesce(sum(mistake_count), 0) as mistakeCount
from study_logs
