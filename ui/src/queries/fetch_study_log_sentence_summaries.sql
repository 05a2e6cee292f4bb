-- One row per latest record of each sentence of one library, by sentence id.
-- Placeholders: see README.md in this folder.
select
  s.sentence_id as sentence_id,
  coalesce(s.hint_count = 0 and s.audio_count = 0, 0) as is_completed,
  coalesce(s.hint_count <> 0 or s.audio_count <> 0, 0) as is_studying,
  latest.created_at as created_at
from study_logs as s
join (
  select sentence_id, max(created_at) as created_at
  from study_logs
  where file_path = {{filePath}}
  group by sentence_id
) as latest
  on s.sentence_id = latest.sentence_id and s.created_at = latest.created_at
where s.file_path = {{filePath}}
  and latest.created_at is not null
order by s.sentence_id
