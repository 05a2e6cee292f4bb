-- Whether each study record was made with pauses between phrases
alter table study_logs add column phrase_pauses integer not null default 0;
