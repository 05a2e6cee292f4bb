drop table study_log_mistakes;
alter table study_logs drop column playback_rate;
alter table study_logs drop column mistake_count;