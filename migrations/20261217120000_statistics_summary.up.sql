-- Totals of the study log that the database keeps up to date itself, so that
-- the lifetime totals and the counts per local day read one row per day of
-- study instead of every record. A row holds the records of one UTC day, the
-- day created_at / 86400000 (whole days since the epoch, as SQLite's integer
-- division gives them): their number, the sums of their counts and duration,
-- their first and last created_at, and their number in each UTC hour of the
-- day (hour_00 to hour_23, by created_at / 3600000 % 24; meaningful for the
-- days after day 0). The triggers below keep every row equal to what grouping
-- the records would give, whatever inserts, deletes or updates a record (the
-- dictation, an import, a restore, the sqlite3 tool).
create table study_log_days (
  day integer primary key not null,
  record_count integer not null,
  hint_count integer not null,
  audio_count integer not null,
  duration_ms integer not null,
  mistake_count integer not null,
  first_created_at integer not null,
  last_created_at integer not null,
  hour_00 integer not null,
  hour_01 integer not null,
  hour_02 integer not null,
  hour_03 integer not null,
  hour_04 integer not null,
  hour_05 integer not null,
  hour_06 integer not null,
  hour_07 integer not null,
  hour_08 integer not null,
  hour_09 integer not null,
  hour_10 integer not null,
  hour_11 integer not null,
  hour_12 integer not null,
  hour_13 integer not null,
  hour_14 integer not null,
  hour_15 integer not null,
  hour_16 integer not null,
  hour_17 integer not null,
  hour_18 integer not null,
  hour_19 integer not null,
  hour_20 integer not null,
  hour_21 integer not null,
  hour_22 integer not null,
  hour_23 integer not null
);

-- The records as they stand, grouped by hour first and the hours by day.
insert into study_log_days
  (day, record_count, hint_count, audio_count, duration_ms, mistake_count, first_created_at, last_created_at,
   hour_00, hour_01, hour_02, hour_03, hour_04, hour_05, hour_06, hour_07, hour_08, hour_09, hour_10, hour_11,
   hour_12, hour_13, hour_14, hour_15, hour_16, hour_17, hour_18, hour_19, hour_20, hour_21, hour_22, hour_23)
  select hour / 24, sum(record_count), sum(hint_count), sum(audio_count), sum(duration_ms), sum(mistake_count),
    min(first_created_at), max(last_created_at),
    sum((hour % 24 = 0) * record_count), sum((hour % 24 = 1) * record_count),
    sum((hour % 24 = 2) * record_count), sum((hour % 24 = 3) * record_count),
    sum((hour % 24 = 4) * record_count), sum((hour % 24 = 5) * record_count),
    sum((hour % 24 = 6) * record_count), sum((hour % 24 = 7) * record_count),
    sum((hour % 24 = 8) * record_count), sum((hour % 24 = 9) * record_count),
    sum((hour % 24 = 10) * record_count), sum((hour % 24 = 11) * record_count),
    sum((hour % 24 = 12) * record_count), sum((hour % 24 = 13) * record_count),
    sum((hour % 24 = 14) * record_count), sum((hour % 24 = 15) * record_count),
    sum((hour % 24 = 16) * record_count), sum((hour % 24 = 17) * record_count),
    sum((hour % 24 = 18) * record_count), sum((hour % 24 = 19) * record_count),
    sum((hour % 24 = 20) * record_count), sum((hour % 24 = 21) * record_count),
    sum((hour % 24 = 22) * record_count), sum((hour % 24 = 23) * record_count)
  from (
    select created_at / 3600000 as hour, count(*) as record_count, sum(hint_count) as hint_count,
      sum(audio_count) as audio_count, sum(duration_ms) as duration_ms, sum(mistake_count) as mistake_count,
      min(created_at) as first_created_at, max(created_at) as last_created_at
    from study_logs
    group by created_at / 3600000
  )
  group by hour / 24;

create trigger study_log_days_insert after insert on study_logs
begin
  insert into study_log_days
    (day, record_count, hint_count, audio_count, duration_ms, mistake_count, first_created_at, last_created_at,
     hour_00, hour_01, hour_02, hour_03, hour_04, hour_05, hour_06, hour_07, hour_08, hour_09, hour_10,
     hour_11, hour_12, hour_13, hour_14, hour_15, hour_16, hour_17, hour_18, hour_19, hour_20, hour_21,
     hour_22, hour_23)
    values (new.created_at / 86400000, 1, new.hint_count, new.audio_count, new.duration_ms, new.mistake_count,
      new.created_at, new.created_at,
      new.created_at / 3600000 % 24 = 0, new.created_at / 3600000 % 24 = 1, new.created_at / 3600000 % 24 = 2,
      new.created_at / 3600000 % 24 = 3, new.created_at / 3600000 % 24 = 4, new.created_at / 3600000 % 24 = 5,
      new.created_at / 3600000 % 24 = 6, new.created_at / 3600000 % 24 = 7, new.created_at / 3600000 % 24 = 8,
      new.created_at / 3600000 % 24 = 9, new.created_at / 3600000 % 24 = 10,
      new.created_at / 3600000 % 24 = 11, new.created_at / 3600000 % 24 = 12,
      new.created_at / 3600000 % 24 = 13, new.created_at / 3600000 % 24 = 14,
      new.created_at / 3600000 % 24 = 15, new.created_at / 3600000 % 24 = 16,
      new.created_at / 3600000 % 24 = 17, new.created_at / 3600000 % 24 = 18,
      new.created_at / 3600000 % 24 = 19, new.created_at / 3600000 % 24 = 20,
      new.created_at / 3600000 % 24 = 21, new.created_at / 3600000 % 24 = 22,
      new.created_at / 3600000 % 24 = 23)
    on conflict (day) do update set
      record_count = record_count + 1,
      hint_count = hint_count + excluded.hint_count,
      audio_count = audio_count + excluded.audio_count,
      duration_ms = duration_ms + excluded.duration_ms,
      mistake_count = mistake_count + excluded.mistake_count,
      first_created_at = min(first_created_at, excluded.first_created_at),
      last_created_at = max(last_created_at, excluded.last_created_at),
      hour_00 = hour_00 + excluded.hour_00,
      hour_01 = hour_01 + excluded.hour_01,
      hour_02 = hour_02 + excluded.hour_02,
      hour_03 = hour_03 + excluded.hour_03,
      hour_04 = hour_04 + excluded.hour_04,
      hour_05 = hour_05 + excluded.hour_05,
      hour_06 = hour_06 + excluded.hour_06,
      hour_07 = hour_07 + excluded.hour_07,
      hour_08 = hour_08 + excluded.hour_08,
      hour_09 = hour_09 + excluded.hour_09,
      hour_10 = hour_10 + excluded.hour_10,
      hour_11 = hour_11 + excluded.hour_11,
      hour_12 = hour_12 + excluded.hour_12,
      hour_13 = hour_13 + excluded.hour_13,
      hour_14 = hour_14 + excluded.hour_14,
      hour_15 = hour_15 + excluded.hour_15,
      hour_16 = hour_16 + excluded.hour_16,
      hour_17 = hour_17 + excluded.hour_17,
      hour_18 = hour_18 + excluded.hour_18,
      hour_19 = hour_19 + excluded.hour_19,
      hour_20 = hour_20 + excluded.hour_20,
      hour_21 = hour_21 + excluded.hour_21,
      hour_22 = hour_22 + excluded.hour_22,
      hour_23 = hour_23 + excluded.hour_23;
end;

-- The first and last times of a day are looked up again only when the
-- removed record held one of them; the day's records lie within a day of
-- its start on either side (day 0 holds the instants of both signs).
create trigger study_log_days_delete after delete on study_logs
begin
  delete from study_log_days where day = old.created_at / 86400000 and record_count = 1;
  update study_log_days set
    record_count = record_count - 1,
    hint_count = hint_count - old.hint_count,
    audio_count = audio_count - old.audio_count,
    duration_ms = duration_ms - old.duration_ms,
    mistake_count = mistake_count - old.mistake_count,
    first_created_at = case when first_created_at = old.created_at then (
      select min(created_at) from study_logs
      where created_at > (day - 1) * 86400000 and created_at < (day + 1) * 86400000 and created_at / 86400000 = day
    ) else first_created_at end,
    last_created_at = case when last_created_at = old.created_at then (
      select max(created_at) from study_logs
      where created_at > (day - 1) * 86400000 and created_at < (day + 1) * 86400000 and created_at / 86400000 = day
    ) else last_created_at end,
    hour_00 = hour_00 - (old.created_at / 3600000 % 24 = 0),
    hour_01 = hour_01 - (old.created_at / 3600000 % 24 = 1),
    hour_02 = hour_02 - (old.created_at / 3600000 % 24 = 2),
    hour_03 = hour_03 - (old.created_at / 3600000 % 24 = 3),
    hour_04 = hour_04 - (old.created_at / 3600000 % 24 = 4),
    hour_05 = hour_05 - (old.created_at / 3600000 % 24 = 5),
    hour_06 = hour_06 - (old.created_at / 3600000 % 24 = 6),
    hour_07 = hour_07 - (old.created_at / 3600000 % 24 = 7),
    hour_08 = hour_08 - (old.created_at / 3600000 % 24 = 8),
    hour_09 = hour_09 - (old.created_at / 3600000 % 24 = 9),
    hour_10 = hour_10 - (old.created_at / 3600000 % 24 = 10),
    hour_11 = hour_11 - (old.created_at / 3600000 % 24 = 11),
    hour_12 = hour_12 - (old.created_at / 3600000 % 24 = 12),
    hour_13 = hour_13 - (old.created_at / 3600000 % 24 = 13),
    hour_14 = hour_14 - (old.created_at / 3600000 % 24 = 14),
    hour_15 = hour_15 - (old.created_at / 3600000 % 24 = 15),
    hour_16 = hour_16 - (old.created_at / 3600000 % 24 = 16),
    hour_17 = hour_17 - (old.created_at / 3600000 % 24 = 17),
    hour_18 = hour_18 - (old.created_at / 3600000 % 24 = 18),
    hour_19 = hour_19 - (old.created_at / 3600000 % 24 = 19),
    hour_20 = hour_20 - (old.created_at / 3600000 % 24 = 20),
    hour_21 = hour_21 - (old.created_at / 3600000 % 24 = 21),
    hour_22 = hour_22 - (old.created_at / 3600000 % 24 = 22),
    hour_23 = hour_23 - (old.created_at / 3600000 % 24 = 23)
  where day = old.created_at / 86400000;
end;

-- A changed record leaves the totals of its old time and joins those of its new one.
create trigger study_log_days_update
after update of created_at, hint_count, audio_count, duration_ms, mistake_count on study_logs
begin
  delete from study_log_days where day = old.created_at / 86400000 and record_count = 1;
  update study_log_days set
    record_count = record_count - 1,
    hint_count = hint_count - old.hint_count,
    audio_count = audio_count - old.audio_count,
    duration_ms = duration_ms - old.duration_ms,
    mistake_count = mistake_count - old.mistake_count,
    first_created_at = case when first_created_at = old.created_at then (
      select min(created_at) from study_logs
      where created_at > (day - 1) * 86400000 and created_at < (day + 1) * 86400000 and created_at / 86400000 = day
    ) else first_created_at end,
    last_created_at = case when last_created_at = old.created_at then (
      select max(created_at) from study_logs
      where created_at > (day - 1) * 86400000 and created_at < (day + 1) * 86400000 and created_at / 86400000 = day
    ) else last_created_at end,
    hour_00 = hour_00 - (old.created_at / 3600000 % 24 = 0),
    hour_01 = hour_01 - (old.created_at / 3600000 % 24 = 1),
    hour_02 = hour_02 - (old.created_at / 3600000 % 24 = 2),
    hour_03 = hour_03 - (old.created_at / 3600000 % 24 = 3),
    hour_04 = hour_04 - (old.created_at / 3600000 % 24 = 4),
    hour_05 = hour_05 - (old.created_at / 3600000 % 24 = 5),
    hour_06 = hour_06 - (old.created_at / 3600000 % 24 = 6),
    hour_07 = hour_07 - (old.created_at / 3600000 % 24 = 7),
    hour_08 = hour_08 - (old.created_at / 3600000 % 24 = 8),
    hour_09 = hour_09 - (old.created_at / 3600000 % 24 = 9),
    hour_10 = hour_10 - (old.created_at / 3600000 % 24 = 10),
    hour_11 = hour_11 - (old.created_at / 3600000 % 24 = 11),
    hour_12 = hour_12 - (old.created_at / 3600000 % 24 = 12),
    hour_13 = hour_13 - (old.created_at / 3600000 % 24 = 13),
    hour_14 = hour_14 - (old.created_at / 3600000 % 24 = 14),
    hour_15 = hour_15 - (old.created_at / 3600000 % 24 = 15),
    hour_16 = hour_16 - (old.created_at / 3600000 % 24 = 16),
    hour_17 = hour_17 - (old.created_at / 3600000 % 24 = 17),
    hour_18 = hour_18 - (old.created_at / 3600000 % 24 = 18),
    hour_19 = hour_19 - (old.created_at / 3600000 % 24 = 19),
    hour_20 = hour_20 - (old.created_at / 3600000 % 24 = 20),
    hour_21 = hour_21 - (old.created_at / 3600000 % 24 = 21),
    hour_22 = hour_22 - (old.created_at / 3600000 % 24 = 22),
    hour_23 = hour_23 - (old.created_at / 3600000 % 24 = 23)
  where day = old.created_at / 86400000;
  insert into study_log_days
    (day, record_count, hint_count, audio_count, duration_ms, mistake_count, first_created_at, last_created_at,
     hour_00, hour_01, hour_02, hour_03, hour_04, hour_05, hour_06, hour_07, hour_08, hour_09, hour_10,
     hour_11, hour_12, hour_13, hour_14, hour_15, hour_16, hour_17, hour_18, hour_19, hour_20, hour_21,
     hour_22, hour_23)
    values (new.created_at / 86400000, 1, new.hint_count, new.audio_count, new.duration_ms, new.mistake_count,
      new.created_at, new.created_at,
      new.created_at / 3600000 % 24 = 0, new.created_at / 3600000 % 24 = 1, new.created_at / 3600000 % 24 = 2,
      new.created_at / 3600000 % 24 = 3, new.created_at / 3600000 % 24 = 4, new.created_at / 3600000 % 24 = 5,
      new.created_at / 3600000 % 24 = 6, new.created_at / 3600000 % 24 = 7, new.created_at / 3600000 % 24 = 8,
      new.created_at / 3600000 % 24 = 9, new.created_at / 3600000 % 24 = 10,
      new.created_at / 3600000 % 24 = 11, new.created_at / 3600000 % 24 = 12,
      new.created_at / 3600000 % 24 = 13, new.created_at / 3600000 % 24 = 14,
      new.created_at / 3600000 % 24 = 15, new.created_at / 3600000 % 24 = 16,
      new.created_at / 3600000 % 24 = 17, new.created_at / 3600000 % 24 = 18,
      new.created_at / 3600000 % 24 = 19, new.created_at / 3600000 % 24 = 20,
      new.created_at / 3600000 % 24 = 21, new.created_at / 3600000 % 24 = 22,
      new.created_at / 3600000 % 24 = 23)
    on conflict (day) do update set
      record_count = record_count + 1,
      hint_count = hint_count + excluded.hint_count,
      audio_count = audio_count + excluded.audio_count,
      duration_ms = duration_ms + excluded.duration_ms,
      mistake_count = mistake_count + excluded.mistake_count,
      first_created_at = min(first_created_at, excluded.first_created_at),
      last_created_at = max(last_created_at, excluded.last_created_at),
      hour_00 = hour_00 + excluded.hour_00,
      hour_01 = hour_01 + excluded.hour_01,
      hour_02 = hour_02 + excluded.hour_02,
      hour_03 = hour_03 + excluded.hour_03,
      hour_04 = hour_04 + excluded.hour_04,
      hour_05 = hour_05 + excluded.hour_05,
      hour_06 = hour_06 + excluded.hour_06,
      hour_07 = hour_07 + excluded.hour_07,
      hour_08 = hour_08 + excluded.hour_08,
      hour_09 = hour_09 + excluded.hour_09,
      hour_10 = hour_10 + excluded.hour_10,
      hour_11 = hour_11 + excluded.hour_11,
      hour_12 = hour_12 + excluded.hour_12,
      hour_13 = hour_13 + excluded.hour_13,
      hour_14 = hour_14 + excluded.hour_14,
      hour_15 = hour_15 + excluded.hour_15,
      hour_16 = hour_16 + excluded.hour_16,
      hour_17 = hour_17 + excluded.hour_17,
      hour_18 = hour_18 + excluded.hour_18,
      hour_19 = hour_19 + excluded.hour_19,
      hour_20 = hour_20 + excluded.hour_20,
      hour_21 = hour_21 + excluded.hour_21,
      hour_22 = hour_22 + excluded.hour_22,
      hour_23 = hour_23 + excluded.hour_23;
end;

-- The per-library reads find each sentence's latest record in the index
-- itself; it serves every read the index on (file_path, sentence_id) served.
create index idx_study_logs_file_path_sentence_id_created_at on study_logs(file_path, sentence_id, created_at);
drop index idx_study_logs_file_path_sentence_id;
