-- How many sentences of one library are completed and how many are studying,
-- judged by each sentence's latest record. Always one row.
-- Placeholders: see README.md in this folder.
select
  coalesce(sum(s.hint_count = 0 and s.audio_count = 0), 0) as completedSentenceCount,
  coalesce(sum(s.hint_count <> 0 or s.audio_count <> 0), 0) as studyingSentenceCount
from study_logs as s
join (
  select sentence_id, max(created_at) as created_at
  from study_logs
  where file_path = {{filePath}}
  group by sentence_id
) as latest
  on s.sentence_id = latest.sentence_id and s.created_at = latest.created_at
where s.file_path = {{filePath}}
