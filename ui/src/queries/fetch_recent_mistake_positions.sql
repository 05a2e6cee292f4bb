-- Every mistake of the records made since the start of a local day (in the
-- computer's time zone, as the study calendar counts days), oldest record
-- first: the record, its library and sentence, and the mistake's position in
-- the sentence (in characters). The weak words are counted from these.
-- Placeholders: see README.md in this folder.
select
  logs.id as study_log_id,
  logs.file_path,
  logs.sentence_id,
  mistakes.position
from study_logs as logs
join study_log_mistakes as mistakes on mistakes.study_log_id = logs.id
where logs.created_at >= unixepoch({{fromDate}}, 'utc') * 1000
order by logs.created_at, logs.id, mistakes.position
