-- The sums the review schedule signs the study log with, over every record,
-- kept up to date by the database itself: the signature of the records up to
-- (or after) an id is then the totals less the sums of the records on the
-- other side of it, which are read through the primary key, instead of sums
-- over the whole log at every start. One row. Each sum is what total() gives
-- over the records (a term that is null counts as nothing, as total() skips
-- it): reals that, for any real log, are whole numbers held exactly. The
-- triggers below keep the row equal to those sums, whatever inserts, deletes
-- or updates a record (the dictation, an import, a restore, the sqlite3 tool).
create table study_log_totals (
  id integer primary key not null check (id = 1),
  record_count integer not null,
  id_sum real not null,
  second_sum real not null,
  millisecond_sum real not null,
  placed_time_sum real not null,
  hint_sum real not null,
  audio_sum real not null,
  mistake_sum real not null,
  duration_sum real not null,
  rate_sum real not null,
  text_sum real not null
);

insert into study_log_totals
  (id, record_count, id_sum, second_sum, millisecond_sum, placed_time_sum, hint_sum, audio_sum, mistake_sum, duration_sum, rate_sum, text_sum)
  select 1,
    count(id),
    total(study_logs.id),
    total(study_logs.created_at / 1000),
    total(study_logs.created_at % 1000),
    total((study_logs.id % 4096) * (study_logs.created_at % 4096)),
    total(study_logs.hint_count),
    total(study_logs.audio_count),
    total(study_logs.mistake_count),
    total(study_logs.duration_ms),
    total(round(study_logs.playback_rate * 1000)),
    total(length(study_logs.file_path) * 65536 + length(study_logs.sentence_id) * 256 + unicode(substr(study_logs.sentence_id, -1)))
  from study_logs;

create trigger study_log_totals_insert after insert on study_logs
begin
  update study_log_totals set
    record_count = record_count + 1,
    id_sum = id_sum + coalesce(new.id, 0),
    second_sum = second_sum + coalesce(new.created_at / 1000, 0),
    millisecond_sum = millisecond_sum + coalesce(new.created_at % 1000, 0),
    placed_time_sum = placed_time_sum + coalesce((new.id % 4096) * (new.created_at % 4096), 0),
    hint_sum = hint_sum + coalesce(new.hint_count, 0),
    audio_sum = audio_sum + coalesce(new.audio_count, 0),
    mistake_sum = mistake_sum + coalesce(new.mistake_count, 0),
    duration_sum = duration_sum + coalesce(new.duration_ms, 0),
    rate_sum = rate_sum + coalesce(round(new.playback_rate * 1000), 0),
    text_sum = text_sum + coalesce(length(new.file_path) * 65536 + length(new.sentence_id) * 256 + unicode(substr(new.sentence_id, -1)), 0);
end;

create trigger study_log_totals_delete after delete on study_logs
begin
  update study_log_totals set
    record_count = record_count - 1,
    id_sum = id_sum - coalesce(old.id, 0),
    second_sum = second_sum - coalesce(old.created_at / 1000, 0),
    millisecond_sum = millisecond_sum - coalesce(old.created_at % 1000, 0),
    placed_time_sum = placed_time_sum - coalesce((old.id % 4096) * (old.created_at % 4096), 0),
    hint_sum = hint_sum - coalesce(old.hint_count, 0),
    audio_sum = audio_sum - coalesce(old.audio_count, 0),
    mistake_sum = mistake_sum - coalesce(old.mistake_count, 0),
    duration_sum = duration_sum - coalesce(old.duration_ms, 0),
    rate_sum = rate_sum - coalesce(round(old.playback_rate * 1000), 0),
    text_sum = text_sum - coalesce(length(old.file_path) * 65536 + length(old.sentence_id) * 256 + unicode(substr(old.sentence_id, -1)), 0);
end;

create trigger study_log_totals_update
after update of id, file_path, sentence_id, hint_count, audio_count, duration_ms, created_at, mistake_count,
  playback_rate on study_logs
begin
  update study_log_totals set
    record_count = record_count - 1,
    id_sum = id_sum - coalesce(old.id, 0),
    second_sum = second_sum - coalesce(old.created_at / 1000, 0),
    millisecond_sum = millisecond_sum - coalesce(old.created_at % 1000, 0),
    placed_time_sum = placed_time_sum - coalesce((old.id % 4096) * (old.created_at % 4096), 0),
    hint_sum = hint_sum - coalesce(old.hint_count, 0),
    audio_sum = audio_sum - coalesce(old.audio_count, 0),
    mistake_sum = mistake_sum - coalesce(old.mistake_count, 0),
    duration_sum = duration_sum - coalesce(old.duration_ms, 0),
    rate_sum = rate_sum - coalesce(round(old.playback_rate * 1000), 0),
    text_sum = text_sum - coalesce(length(old.file_path) * 65536 + length(old.sentence_id) * 256 + unicode(substr(old.sentence_id, -1)), 0);
  update study_log_totals set
    record_count = record_count + 1,
    id_sum = id_sum + coalesce(new.id, 0),
    second_sum = second_sum + coalesce(new.created_at / 1000, 0),
    millisecond_sum = millisecond_sum + coalesce(new.created_at % 1000, 0),
    placed_time_sum = placed_time_sum + coalesce((new.id % 4096) * (new.created_at % 4096), 0),
    hint_sum = hint_sum + coalesce(new.hint_count, 0),
    audio_sum = audio_sum + coalesce(new.audio_count, 0),
    mistake_sum = mistake_sum + coalesce(new.mistake_count, 0),
    duration_sum = duration_sum + coalesce(new.duration_ms, 0),
    rate_sum = rate_sum + coalesce(round(new.playback_rate * 1000), 0),
    text_sum = text_sum + coalesce(length(new.file_path) * 65536 + length(new.sentence_id) * 256 + unicode(substr(new.sentence_id, -1)), 0);
end;
