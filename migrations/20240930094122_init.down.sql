-- Add down migration script here
drop table study_logs;