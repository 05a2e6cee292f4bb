-- Every study record as the review schedule reads it, oldest first: the
-- library, the sentence and how it was typed, with its mistakes and the
-- listening speed.
-- Placeholders: none.
select
  file_path,
  sentence_id,
  hint_count,
  audio_count,
  duration_ms,
  created_at,
  mistake_count,
  playback_rate
from study_logs
order by created_at, id
