// The study log as files on a year of heavy use (by default 100,000 records,
// most with mistakes): the automatic backup, the exported archive, the CSV
// and the merge of a second such log that overlaps the first by half, each
// against the sqlite3 tool doing the nearest same work in the same run:
// ".backup"; ".backup" then gzip; a CSV query with the same columns; the
// same merge SQL (records by identity, then their mistakes) in one transaction.
//
//   study_log_files_bench [--records N] [--runs N]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "commands/study_log_files.hpp"
#include "domain/study_log/database_copy.hpp"
#include "domain/study_log/pool.hpp"
#include "support/fake_app_handle.hpp"
#include "support/temp_dir.hpp"

using namespace quillora;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

struct Settings {
  long records = 100'000;
  int runs = 3;
};

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The list must hold at least one value. It is copied, so the caller's order stays as it was. With
// an even count the upper of the two middle values is taken: four values give the one at index 2.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Turns a failed result into an exception that names the step; main catches none, so the first
// failure ends the benchmark instead of yielding a figure.
void check(const Result<>& done, const char* what) {
  if (!done) throw std::runtime_error(std::string(what) + ": " + done.error().debug());
}

// Records `first` .. `first + count - 1` of one learner's year: record i has
// the same identity in every log, so two logs overlap where their ranges do.
void generate(const std::string& path, long first, long count) {
  // ReadWrite does not ask for the file to be created: new_log has start_database make the file
  // and its schema before it calls this.
  auto connection = db::Connection::open(path, db::Connection::Mode::ReadWrite);
  if (!connection) throw std::runtime_error(connection.error().debug());
  // One transaction spans all the inserts. Without it SQLite would commit every row by itself,
  // which takes far longer.
  auto tx = db::Transaction::begin(*connection);
  // Both statements are prepared once and reset before each round of bindings, because SQLite
  // refuses to bind to a statement that has been stepped and not reset.
  auto record = connection->prepare(
      "insert into study_logs (file_path, sentence_id, hint_count, audio_count, duration_ms, created_at, "
      "mistake_count, playback_rate) values(?, ?, ?, ?, ?, ?, ?, ?)");
  auto mistake = connection->prepare(
      "insert into study_log_mistakes (study_log_id, position, expected, typed) values(?, ?, ?, ?)");
  const std::int64_t year_start = 1'735'689'600'000;  // 2025-01-01
  for (long i = first; i < first + count; ++i) {
    // Seeding with the record's number makes every drawn field depend on i alone, so record 70,000
    // comes out the same in both logs. The sentence is part of what the merge compares, so a draw
    // added for one log only would stop the overlap from matching.
    std::mt19937 random(static_cast<unsigned>(i));
    int mistakes = static_cast<int>(random() % 4);  // 0 to 3, most records have some
    (void)record->reset();
    (void)record->bind_text(1, "library-" + std::to_string(i % 40) + ".quillora.yaml");
    (void)record->bind_text(2, "sentence-" + std::to_string(random() % 500));
    (void)record->bind_int64(3, random() % 3);
    (void)record->bind_int64(4, random() % 2);
    (void)record->bind_int64(5, 2000 + random() % 20000);
    (void)record->bind_int64(6, year_start + i * 300'000);
    (void)record->bind_int64(7, mistakes);
    (void)record->bind_double(8, 0.5 + 0.1 * static_cast<double>(random() % 6));
    check(record->run(), "record");
    // Read before the mistakes go in, since each insert into the other table changes the
    // connection's last row id.
    std::int64_t id = connection->last_insert_rowid();
    for (int m = 0; m < mistakes; ++m) {
      (void)mistake->reset();
      (void)mistake->bind_int64(1, id);
      (void)mistake->bind_int64(2, m * 3);
      (void)mistake->bind_text(3, "e");
      (void)mistake->bind_text(4, "x");
      check(mistake->run(), "mistake");
    }
  }
  check(tx->commit(), "commit");
}

// start_database brings the new file to the current schema, then generate fills it through a
// connection of its own. The caller gets the pool and decides how long it is kept.
std::shared_ptr<Pool> new_log(Runtime& runtime, const std::string& path, long first, long count) {
  auto pool = start_database(runtime, "sqlite://" + path);
  if (!pool) throw std::runtime_error(pool.error().debug());
  generate(path, first, count);
  return *pool;
}

// Wall time of a shell command line (the tool's start-up included, as ours is not:
// that start-up is a few milliseconds, measured and subtracted below).
double shell_ms(const std::string& command) {
  auto start = Clock::now();
  int status = std::system(command.c_str());
  // A non-zero status throws before any time is returned, so a command that failed early cannot
  // pass for a fast one.
  if (status != 0) throw std::runtime_error("failed: " + command);
  return ms_since(start);
}

// Only what measure returns counts. prepare runs before each measurement and stays out of the
// figure, and measure can leave out its own setting up in the same way.
double run_median(int runs, const std::function<void()>& prepare, const std::function<double()>& measure) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    prepare();
    times.push_back(measure());
  }
  return median(times);
}

// Both limits must hold: 1,200 ms against 1,000 ms is 1.20x and within the goal, while 2,100 ms
// against 2,000 ms is only 1.05x but over the two seconds.
void print_row(const char* name, double ours, double tool) {
  double ratio = ours / tool;
  std::printf("%-34s %10.1f ms %10.1f ms %7.2fx   %s\n", name, ours, tool, ratio,
              ratio <= 1.5 && ours < 2000 ? "within goal" : "OVER GOAL (1.5x, 2 s)");
}

// Single quotes serve the shell, the argument of .backup and the SQL string after "attach
// database" alike. The path itself must not contain a single quote.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The merge as one SQL script for the sqlite3 tool: the same statements the
// import runs after its checks.
std::string merge_script(const fs::path& incoming) {
  // merge_incoming numbers the missing records k = 1, 2, ... in source order. They are inserted in
  // that order, and the rows above the former highest id are numbered again in merge_added, so
  // equal k pairs an old id with its new one. With ids from 1 in two default logs, source rows 1
  // to 50,000 are already there; row 50,001 gets k = 1 and becomes 100,001, and its mistakes are
  // attached to that id. The highest id must be saved before the insert, and both orderings must
  // agree, or mistakes would land on other records.
  return "attach database " + quoted(incoming) +
         " as incoming;\n"
         "begin;\n"
         "create temp table merge_incoming(k integer primary key, source_id integer not null);\n"
         "insert into temp.merge_incoming(source_id) select s.id from incoming.study_logs s where not exists ("
         "select 1 from main.study_logs t where t.file_path = s.file_path and t.sentence_id = s.sentence_id "
         "and t.created_at = s.created_at) order by s.id;\n"
         "create temp table last(id integer);\n"
         "insert into temp.last select coalesce(max(id), 0) from main.study_logs;\n"
         "insert into main.study_logs (file_path, sentence_id, hint_count, audio_count, duration_ms, created_at, "
         "mistake_count, playback_rate) select s.file_path, s.sentence_id, s.hint_count, s.audio_count, "
         "s.duration_ms, s.created_at, s.mistake_count, s.playback_rate from temp.merge_incoming n join "
         "incoming.study_logs s on s.id = n.source_id order by n.k;\n"
         "create temp table merge_added(k integer primary key, id integer not null);\n"
         "insert into temp.merge_added(id) select id from main.study_logs where id > (select id from temp.last) "
         "order by id;\n"
         "insert into main.study_log_mistakes (study_log_id, position, expected, typed) select a.id, m.position, "
         "m.expected, m.typed from temp.merge_incoming n join temp.merge_added a on a.k = n.k join "
         "incoming.study_log_mistakes m on m.study_log_id = n.source_id order by n.k, m.id;\n"
         "commit;\n";
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  // Arguments are read in pairs: an unknown flag is skipped together with its value, and a last
  // flag without a value is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    long value = std::atol(argv[i + 1]);
    if (flag == "--records") s.records = value;
    if (flag == "--runs") s.runs = static_cast<int>(value);
  }
  // Declared first so that it is destroyed last, after the pools and the application handle that
  // use files inside it.
  testing::TempDir dir;
  const fs::path config_dir = dir / "config";
  fs::create_directories(config_dir);
  const fs::path log_a = config_dir / "database.db";
  const fs::path log_b = dir / "other.db";
  Runtime runtime(2);

  auto start = Clock::now();
  // By default this log holds records 0 to 99,999 and the other 50,000 to 149,999, so they share
  // 50,000. The second pool is let go at the end of its block, as the merge needs only that log's
  // path.
  auto pool_a = new_log(runtime, log_a.string(), 0, s.records);
  { auto pool_b = new_log(runtime, log_b.string(), s.records / 2, s.records); }
  std::printf("two logs of %ld records (with mistakes), overlapping by half, made in %.0f ms; %.1f MB each\n",
              s.records, ms_since(start), static_cast<double>(fs::file_size(log_a)) / 1e6);
  std::printf("median of %d runs; the sqlite3 tool's start-up (%s) subtracted\n\n", s.runs, "'select 1'");
  std::printf("%-34s %13s %13s %8s\n", "", "ours", "sqlite3", "ratio");

  CommandEnvPool shared(pool_a);
  CommandEnvConfig config(std::make_unique<ConfigImpl>((dir / "lib").string(), std::nullopt));
  testing::FakeAppHandle app(config_dir);
  const fs::path out = dir / "out";
  fs::create_directories(out);
  // Each run starts with an empty folder; gzip, for one, does not simply replace an archive left
  // by the run before.
  auto clear_out = [&] {
    fs::remove_all(out);
    fs::create_directories(out);
  };
  // The median of three keeps one slow start from shifting every row. An in-memory database is
  // used, so the cost of opening the log stays in the tool's figures.
  const double tool_start =
      median({shell_ms("sqlite3 :memory: 'select 1' > /dev/null"), shell_ms("sqlite3 :memory: 'select 1' > /dev/null"),
              shell_ms("sqlite3 :memory: 'select 1' > /dev/null")});

  // The automatic backup: a consistent copy with the online backup API.
  double ours = run_median(s.runs, clear_out, [&] {
    // The clock starts before a connection is taken from the pool, so any wait for one counts as
    // part of the backup.
    auto t = Clock::now();
    auto connection = pool_a->acquire();
    check(db::copy_database(**connection, out / "study-log.db"), "backup");
    return ms_since(t);
  });
  double tool = run_median(s.runs, clear_out, [&] {
    return shell_ms("sqlite3 " + quoted(log_a) + " \".backup " + quoted(out / "copy.db") + "\"") - tool_start;
  });
  print_row("backup (.backup)", ours, tool);

  ours = run_median(s.runs, clear_out, [&] {
    auto t = Clock::now();
    auto done = export_study_log(app, shared, config, {(out / "x.quillora-backup").string(), ExportFormat::Backup});
    if (!done) throw std::runtime_error(done.error().message());
    return ms_since(t);
  });
  tool = run_median(s.runs, clear_out, [&] {
    // The && runs gzip only after a successful copy and passes on a failure of either. One sqlite3
    // start-up is subtracted; gzip's own start remains in the figure.
    return shell_ms("sqlite3 " + quoted(log_a) + " \".backup " + quoted(out / "copy.db") + "\" && gzip -6 " +
                    quoted(out / "copy.db")) -
           tool_start;
  });
  print_row("export archive (.backup + gzip)", ours, tool);

  ours = run_median(s.runs, clear_out, [&] {
    auto t = Clock::now();
    auto done = export_study_log(app, shared, config, {(out / "x.csv").string(), ExportFormat::Csv});
    if (!done) throw std::runtime_error(done.error().message());
    return ms_since(t);
  });
  tool = run_median(s.runs, clear_out, [&] {
    // Only study_logs is read, so text and translation are empty columns that keep the shape of
    // the file. Dividing by 1000.0 keeps fractions: 2,500 ms becomes 2.5. In the "order by",
    // created_at means the formatted column, so rows sort by local time to the second and then by
    // id.
    return shell_ms("sqlite3 -csv -header " + quoted(log_a) +
                    " \"select strftime('%Y-%m-%dT%H:%M:%S', created_at / 1000, 'unixepoch', 'localtime') as "
                    "created_at, file_path as library, sentence_id, '' as text, '' as translation, hint_count, "
                    "audio_count, mistake_count, duration_ms / 1000.0 as duration_seconds, playback_rate from "
                    "study_logs order by created_at, id\" > " +
                    quoted(out / "x.csv")) -
           tool_start;
  });
  print_row("CSV (sqlite3 -csv)", ours, tool);

  // The merge runs on a fresh copy of the first log each time.
  const fs::path merged = dir / "merged" / "database.db";
  fs::create_directories(merged.parent_path());
  // A log that has already been merged holds every incoming record, so a second run on it would
  // add nothing and look much too fast.
  auto fresh_copy = [&] {
    db::remove_database_file(merged);
    auto connection = pool_a->acquire();
    check(db::copy_database(**connection, merged), "copy");
  };
  std::int64_t added = 0;
  ours = run_median(s.runs, fresh_copy, [&] {
    // The pool is opened before the clock starts and closed when the lambda returns, before the
    // next fresh_copy removes the file.
    auto pool = Pool::open(merged.string());
    if (!pool) throw std::runtime_error(pool.error().debug());
    CommandEnvPool target(*pool);
    auto t = Clock::now();
    auto done = import_study_log(target, {log_b.string()});
    double elapsed = ms_since(t);
    if (!done) throw std::runtime_error(done.error().message());
    // Every run starts from the same copy, so the last count stands for all of them; the default
    // logs should give 50,000.
    added = (*done)["added"].get<std::int64_t>();
    return elapsed;
  });
  {
    // The block closes the stream, so the whole script is on disk before sqlite3 reads it. One
    // script serves every run because its temporary tables vanish with each sqlite3 process.
    std::ofstream script(dir / "merge.sql");
    script << merge_script(log_b);
  }
  tool = run_median(s.runs, fresh_copy, [&] {
    return shell_ms("sqlite3 " + quoted(merged) + " < " + quoted(dir / "merge.sql")) - tool_start;
  });
  print_row("merge, half overlapping (SQL)", ours, tool);
  std::printf("\nthe merge added %lld records of %ld\n", static_cast<long long>(added), s.records);
}
