create index idx_study_logs_file_path_sentence_id on study_logs(file_path, sentence_id);
drop index idx_study_logs_file_path_sentence_id_created_at;
drop trigger study_log_days_update;
drop trigger study_log_days_delete;
drop trigger study_log_days_insert;
drop table study_log_days;
