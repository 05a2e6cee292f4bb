-- Lifetime totals over every record of every library; days are local days.
select
  count(*) as sentenceCount,
  coalesce(sum(hint_count), 0) as hintCount,
  coalesce(sum(audio_count), 0) as audioCount,
  coalesce(sum(duration_ms), 0) as durationMs,
  count(distinct date(created_at / 1000, 'unixepoch', 'localtime')) as days
from study_logs
