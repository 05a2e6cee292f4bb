-- Mistakes of each study record, and the listening speed it was made at
alter table study_logs add column mistake_count integer not null default 0;
alter table study_logs add column playback_rate real not null default 1.0;

create table study_log_mistakes (
  id integer primary key autoincrement not null,
  study_log_id integer not null references study_logs(id),
  position integer not null,
  expected text not null,
  typed text not null
);

create index idx_study_log_mistakes_study_log_id on study_log_mistakes(study_log_id);