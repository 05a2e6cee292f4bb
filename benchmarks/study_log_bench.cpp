// Study-log figures on a generated log (by default 1,000,000 records over 200
// libraries and five years, a third of them with mistakes): the log is made
// at the schema before the statistics summary and each query that the
// statistics screen, the library list and the start panel send is timed as
// it was then (the SQL kept in tests/fixtures/study_log_queries_before/ where
// it has changed since); then the first start's migration is timed, and each
// query as it is now through fetch_rows_by_query (with the JSON the bridge
// sends) against the same SQL in the sqlite3 tool; last, insert_study_log.
//
//   study_log_bench [--records N] [--libraries N] [--days N] [--runs N]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "../tests/support/study_log_queries.hpp"
#include "commands/study_log.hpp"
#include "domain/study_log/migration.hpp"
#include "domain/study_log/pool.hpp"

using namespace quillora;
using Clock = std::chrono::steady_clock;

namespace {

struct Settings {
  long records = 1'000'000;
  int libraries = 200;
  int days = 1826;
  int runs = 7;
};

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Processor time (user + system) of this process, all threads, in milliseconds.
double cpu_ms() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

struct Cost {
  double wall_ms = 0;
  double cpu_ms = 0;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string library_name(int i) {
  char name[64];
  std::snprintf(name, sizeof name, "library-%03d.quillora.yaml", i);
  return i == 0 ? "learner's library.quillora.yaml" : name;
}

// 2024-05-08 23:59:59 at +09:00: the end of the generated log.
constexpr std::int64_t kEndMs = 1'715'180'399'000;

// The version of the migration that added the statistics summary: the log is
// generated at the schema before it, as an earlier version left it.
constexpr std::int64_t kSummaryVersion = 20261217120000;

void create_before_summary(const std::string& path) {
  auto connection = db::Connection::open(path, db::Connection::Mode::ReadWriteCreate);
  if (!connection) throw std::runtime_error(connection.error().debug());
  if (auto wal = connection->execute("PRAGMA journal_mode = WAL"); !wal) throw std::runtime_error(wal.error().debug());
  db::Migrator earlier;
  for (const db::Migration& migration : db::migrator()) {
    if (migration.version < kSummaryVersion) earlier.push_back(migration);
  }
  if (auto migrated = db::apply_migrations(*connection, earlier); !migrated) {
    throw std::runtime_error(migrated.error().debug());
  }
}

void generate(const std::string& path, const Settings& s) {
  auto connection = db::Connection::open(path, db::Connection::Mode::ReadWrite);
  if (!connection) throw std::runtime_error(connection.error().debug());
  auto tx = db::Transaction::begin(*connection);
  auto insert = connection->prepare(
      "insert into study_logs (file_path, sentence_id, hint_count, audio_count, duration_ms, created_at, "
      "mistake_count) values(?, ?, ?, ?, ?, ?, ?)");
  auto mistake = connection->prepare(
      "insert into study_log_mistakes (study_log_id, position, expected, typed) values(?, ?, 'e', 'a')");
  std::mt19937_64 random(42);
  const std::int64_t span = static_cast<std::int64_t>(s.days) * 86'400'000;
  std::vector<std::string> names;
  for (int i = 0; i < s.libraries; ++i) names.push_back(library_name(i));
  for (long i = 0; i < s.records; ++i) {
    std::int64_t created_at = kEndMs - span + span * i / s.records;
    int library = static_cast<int>(random() % s.libraries);
    int sentence = static_cast<int>(random() % 300);
    auto hints = random() % 10 < 6 ? 0 : random() % 4;
    auto audio = random() % 10 < 7 ? 0 : random() % 3;
    (void)insert->bind_text(1, names[library]);
    (void)insert->bind_text(2, "sentence-" + std::to_string(sentence));
    (void)insert->bind_int64(3, static_cast<std::int64_t>(hints));
    (void)insert->bind_int64(4, static_cast<std::int64_t>(audio));
    (void)insert->bind_int64(5, 1000 + static_cast<std::int64_t>(random() % 20000));
    (void)insert->bind_int64(6, created_at);
    const int mistakes = random() % 3 == 0 ? 1 + static_cast<int>(random() % 3) : 0;
    (void)insert->bind_int64(7, mistakes);
    if (auto done = insert->run(); !done) throw std::runtime_error(done.error().debug());
    sqlite3_reset(insert->get());
    const std::int64_t id = connection->last_insert_rowid();
    for (int m = 0; m < mistakes; ++m) {
      (void)mistake->bind_int64(1, id);
      (void)mistake->bind_int64(2, m * 3);
      if (auto done = mistake->run(); !done) throw std::runtime_error(done.error().debug());
      sqlite3_reset(mistake->get());
    }
  }
  if (auto done = tx->commit(); !done) throw std::runtime_error(done.error().debug());
  // No ANALYZE: the application never runs it, so the learner's log holds no statistics for the planner.
}

// How the sqlite3 tool writes the rows: its plain list, or JSON as the bridge sends them.
enum class ToolOutput { List, Json };

// Wall and processor time of the sqlite3 tool running the SQL `times` times, output discarded.
Cost sqlite3_tool(const std::string& db_path, const std::string& sql, int times, const std::string& dir,
                  ToolOutput output) {
  std::string script_path = dir + "/script.sql";
  {
    std::ofstream script(script_path);
    script << ".output /dev/null\n";
    if (output == ToolOutput::Json) script << ".mode json\n";
    for (int i = 0; i < times; ++i) script << sql << ";\n";
  }
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen(script_path.c_str(), "r", stdin)) _exit(126);
    execlp("sqlite3", "sqlite3", "-batch", db_path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Cost cost{ms_since(start), (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                                 (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("sqlite3 failed");
  return cost;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    long value = std::atol(argv[i + 1]);
    if (flag == "--records")
      s.records = value;
    else if (flag == "--libraries")
      s.libraries = static_cast<int>(value);
    else if (flag == "--days")
      s.days = static_cast<int>(value);
    else if (flag == "--runs")
      s.runs = static_cast<int>(value);
  }

  std::string dir = (std::filesystem::temp_directory_path() / "quillora-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) return 1;
  const std::string db_path = dir + "/database.db";
  Runtime runtime;
  auto start = Clock::now();
  try {
    create_before_summary(db_path);
    generate(db_path, s);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::printf("generated %ld records over %d libraries and %d days in %.0f ms\n", s.records, s.libraries, s.days,
              ms_since(start));

  // What each screen sends: the statistics screen, the library list (one file
  // summary per card), the start panel of one library and the review
  // schedule behind the due counts.
  const std::string file = library_name(0);
  struct Query {
    std::string name;
    std::map<std::string, std::string> args;
    const char* screen;
  };
  const std::vector<Query> queries = {
      {"fetch_total_study_log_summary", {}, "statistics"},
      {"fetch_study_log_daily_summaries", {{"fromDate", "2024-05-01"}, {"toDate", "2024-05-08"}}, "statistics"},
      {"fetch_total_mistake_count", {}, "statistics"},
      {"fetch_study_log_daily_mistake_counts", {{"fromDate", "2024-05-01"}, {"toDate", "2024-05-08"}}, "statistics"},
      {"fetch_study_day_counts", {}, "statistics"},
      {"fetch_recent_mistake_positions", {{"fromDate", "2024-04-09"}}, "statistics"},
      {"fetch_study_log_file_summary", {{"filePath", file}}, "library list, start"},
      {"fetch_study_log_sentence_summaries", {{"filePath", file}}, "start"},
      {"fetch_study_log_file_summary_daily_stack",
       {{"fromDate", "2024-05-01"}, {"toDate", "2024-05-08"}, {"filePath", file}},
       "start"},
      // The review schedule's signature of the log: nothing kept yet, and
      // cards kept up to the last record.
      {"fetch_review_log_signature", {{"keptId", "0"}}, "review schedule"},
      {"fetch_review_log_signature", {{"keptId", std::to_string(s.records)}}, "review schedule"},
  };

  // Median wall time of the query through fetch_rows_by_query, its rows, the JSON text's time and processor time.
  struct Timing {
    double command_ms = 0, text_ms = 0, cpu_ms = 0;
    std::size_t rows = 0;
  };
  auto time_query = [&](CommandEnvPool& pool, const std::string& name,
                        const std::string& sql) -> std::optional<Timing> {
    std::vector<double> command_ms, text_ms, used_ms;
    std::size_t rows = 0;
    for (int run = 0; run < s.runs; ++run) {
      auto t0 = Clock::now();
      double c0 = cpu_ms();
      auto result = study_log::fetch_rows(runtime, pool, FetchRowsByQueryRequest{sql});
      command_ms.push_back(ms_since(t0));
      if (!result) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), result.error().message().c_str());
        return std::nullopt;
      }
      auto t1 = Clock::now();
      std::string text = result->dump();
      text_ms.push_back(ms_since(t1));
      used_ms.push_back(cpu_ms() - c0);
      rows = result->size();
    }
    return Timing{median(command_ms), median(text_ms), median(used_ms), rows};
  };

  std::map<std::string, double> before_ms;
  {
    auto pool = Pool::open(db_path);
    if (!pool) {
      std::fprintf(stderr, "%s\n", pool.error().debug().c_str());
      return 1;
    }
    CommandEnvPool before_pool(*pool);
    std::printf("\nBefore the statistics summary (the schema and SQL of then), median of %d runs:\n\n", s.runs);
    std::printf("%-42s %-20s %5s %10s %9s\n", "query", "sent by", "rows", "command", "cpu");
    for (const Query& q : queries) {
      auto timing = time_query(before_pool, q.name, testing_support::render_query_before(q.name, q.args));
      if (!timing) return 1;
      before_ms[q.name] = timing->command_ms + timing->text_ms;
      std::printf("%-42s %-20s %5zu %8.2fms %7.2fms%s\n", q.name.c_str(), q.screen, timing->rows, timing->command_ms,
                  timing->cpu_ms, testing_support::has_query_template_before(q.name) ? "  (SQL of then)" : "");
    }
  }

  // The first start of this version on that log: the migration runs.
  start = Clock::now();
  const double migration_cpu_start = cpu_ms();
  auto pool = start_database(runtime, "sqlite://" + db_path);
  if (!pool) {
    std::fprintf(stderr, "%s\n", pool.error().debug().c_str());
    return 1;
  }
  std::printf("\nfirst start on that log (start_database, migrations included): %.0f ms wall, %.0f ms processor\n",
              ms_since(start), cpu_ms() - migration_cpu_start);
  {
    auto connection = db::Connection::open(db_path, db::Connection::Mode::ReadOnly);
    auto timed = connection->prepare(
        "select version, description, execution_time from schema_migrations where version >= ?1 order by version");
    (void)timed->bind_int64(1, kSummaryVersion);
    while (timed->step().value_or(false)) {
      std::printf("  migration %lld \"%s\": %.0f ms\n", static_cast<long long>(timed->column_int64(0)),
                  timed->column_text(1).c_str(), timed->column_int64(2) / 1e6);
    }
  }
  CommandEnvPool shared_pool(*pool);
  CommandEnvConfig config(std::make_unique<ConfigImpl>("/lib", std::nullopt));
  std::printf(
      "\nNow, median of %d runs through fetch_rows_by_query (the command, then the JSON text),\n"
      "against the sqlite3 tool running the same SQL (its start-up subtracted); wall and processor time;\n"
      "last, the sqlite3 tool writing the rows as JSON (.mode json), as the command answers them.\n\n",
      s.runs);
  std::printf("%-42s %5s %10s %9s %10s %10s %10s %7s %7s %10s %10s %7s\n", "query", "rows", "command", "json", "cpu",
              "sqlite3", "sqlite3cpu", "wall x", "cpu x", "before", "sqlite3json", "json x");
  const Cost baseline = sqlite3_tool(db_path, "select 1", s.runs, dir, ToolOutput::List);
  const Cost json_baseline = sqlite3_tool(db_path, "select 1", s.runs, dir, ToolOutput::Json);
  for (const Query& q : queries) {
    const std::string sql = testing_support::render_query(q.name, q.args);
    auto timing = time_query(shared_pool, q.name, sql);
    if (!timing) return 1;
    Cost tool = sqlite3_tool(db_path, sql, s.runs, dir, ToolOutput::List);
    Cost json_tool = sqlite3_tool(db_path, sql, s.runs, dir, ToolOutput::Json);
    double tool_wall = (tool.wall_ms - baseline.wall_ms) / s.runs;
    double tool_cpu = (tool.cpu_ms - baseline.cpu_ms) / s.runs;
    double json_tool_wall = (json_tool.wall_ms - json_baseline.wall_ms) / s.runs;
    double ours = timing->command_ms + timing->text_ms;
    std::printf("%-42s %5zu %8.2fms %7.3fms %8.2fms %8.2fms %8.2fms %6.2fx %6.2fx %8.2fms %8.2fms %6.2fx\n",
                q.name.c_str(), timing->rows, timing->command_ms, timing->text_ms, timing->cpu_ms, tool_wall, tool_cpu,
                ours / tool_wall, timing->cpu_ms / tool_cpu, before_ms[q.name], json_tool_wall, ours / json_tool_wall);
  }

  std::vector<double> insert_ms;
  for (int i = 0; i < 200; ++i) {
    InsertStudyLogRequest req{"/lib/" + file, "sentence-1", 0, 0, 1234, kEndMs + i};
    auto t0 = Clock::now();
    auto done = study_log::insert(runtime, shared_pool, config, req);
    insert_ms.push_back(ms_since(t0));
    if (!done) {
      std::fprintf(stderr, "insert: %s\n", done.error().message().c_str());
      return 1;
    }
  }
  std::printf("\ninsert_study_log: median %.3f ms, slowest %.3f ms (200 inserts)\n", median(insert_ms),
              *std::max_element(insert_ms.begin(), insert_ms.end()));
  std::printf("sqlite3 tool start-up (subtracted): %.2f ms wall, %.2f ms processor per run\n",
              baseline.wall_ms / s.runs, baseline.cpu_ms / s.runs);

  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
