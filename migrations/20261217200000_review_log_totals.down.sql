drop trigger study_log_totals_update;
drop trigger study_log_totals_delete;
drop trigger study_log_totals_insert;
drop table study_log_totals;
