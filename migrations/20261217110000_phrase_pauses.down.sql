alter table study_logs drop column phrase_pauses;
