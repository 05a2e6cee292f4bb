-- Add up migration script here
create table study_logs (
  id integer primary key autoincrement not null,
  file_path text not null,
  sentence_id text not null,
  hint_count integer not null,
  audio_count integer not null,
  duration_ms integer not null,
  created_at integer not null
);

create index idx_study_logs_created_at on study_logs(created_at);
create index idx_study_logs_file_path_sentence_id on study_logs(file_path, sentence_id);