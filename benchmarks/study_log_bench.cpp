// Study-log figures on a generated log (by default 1,000,000 records over 200
// libraries and 2 years): each statistics query through fetch_rows_by_query
// (with the JSON the bridge sends) against the same SQL in the sqlite3 tool,
// and one insert_study_log.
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
#include <random>
#include <string>
#include <vector>

#include "../tests/support/study_log_queries.hpp"
#include "commands/study_log.hpp"
#include "domain/study_log/pool.hpp"

using namespace quillora;
using Clock = std::chrono::steady_clock;

namespace {

struct Settings {
  long records = 1'000'000;
  int libraries = 200;
  int days = 730;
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

void generate(const std::string& path, const Settings& s) {
  auto connection = db::Connection::open(path, db::Connection::Mode::ReadWrite);
  if (!connection) throw std::runtime_error(connection.error().debug());
  auto tx = db::Transaction::begin(*connection);
  auto insert = connection->prepare(
      "insert into study_logs (file_path, sentence_id, hint_count, audio_count, duration_ms, created_at) "
      "values(?, ?, ?, ?, ?, ?)");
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
    if (auto done = insert->run(); !done) throw std::runtime_error(done.error().debug());
    sqlite3_reset(insert->get());
  }
  if (auto done = tx->commit(); !done) throw std::runtime_error(done.error().debug());
  (void)connection->execute("analyze");
}

// Wall and processor time of the sqlite3 tool running the SQL `times` times, output discarded.
Cost sqlite3_tool(const std::string& db_path, const std::string& sql, int times, const std::string& dir) {
  std::string script_path = dir + "/script.sql";
  {
    std::ofstream script(script_path);
    script << ".output /dev/null\n";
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
  auto pool = start_database(runtime, "sqlite://" + db_path);
  if (!pool) {
    std::fprintf(stderr, "%s\n", pool.error().debug().c_str());
    return 1;
  }
  auto start = Clock::now();
  generate(db_path, s);
  std::printf("generated %ld records over %d libraries and %d days in %.0f ms\n", s.records, s.libraries, s.days,
              ms_since(start));

  CommandEnvPool shared_pool(*pool);
  CommandEnvConfig config(std::make_unique<ConfigImpl>("/lib", std::nullopt));
  const std::string file = library_name(0);
  const std::vector<std::pair<std::string, std::map<std::string, std::string>>> queries = {
      {"fetch_study_log_sentence_summaries", {{"filePath", file}}},
      {"fetch_study_log_file_summary", {{"filePath", file}}},
      {"fetch_study_log_file_summary_daily_stack",
       {{"fromDate", "2024-05-01"}, {"toDate", "2024-05-08"}, {"filePath", file}}},
      {"fetch_study_log_daily_summaries", {{"fromDate", "2024-05-01"}, {"toDate", "2024-05-08"}}},
      {"fetch_total_study_log_summary", {}},
  };

  std::printf(
      "\nPer query, median of %d runs through fetch_rows_by_query (the command, then the JSON text),\n"
      "against the sqlite3 tool running the same SQL (its start-up subtracted); wall and processor time.\n\n",
      s.runs);
  std::printf("%-42s %5s %10s %9s %10s %10s %10s %7s %7s\n", "query", "rows", "command", "json", "cpu", "sqlite3",
              "sqlite3cpu", "wall x", "cpu x");
  const Cost baseline = sqlite3_tool(db_path, "select 1", s.runs, dir);
  for (const auto& [name, args] : queries) {
    const std::string sql = testing_support::render_query(name, args);
    std::vector<double> command_ms, text_ms, used_ms;
    std::size_t rows = 0;
    for (int run = 0; run < s.runs; ++run) {
      auto t0 = Clock::now();
      double c0 = cpu_ms();
      auto result = study_log::fetch_rows(runtime, shared_pool, FetchRowsByQueryRequest{sql});
      command_ms.push_back(ms_since(t0));
      if (!result) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), result.error().message().c_str());
        return 1;
      }
      auto t1 = Clock::now();
      std::string text = result->dump();
      text_ms.push_back(ms_since(t1));
      used_ms.push_back(cpu_ms() - c0);
      rows = result->size();
    }
    Cost tool = sqlite3_tool(db_path, sql, s.runs, dir);
    double tool_wall = (tool.wall_ms - baseline.wall_ms) / s.runs;
    double tool_cpu = (tool.cpu_ms - baseline.cpu_ms) / s.runs;
    double ours = median(command_ms) + median(text_ms);
    std::printf("%-42s %5zu %8.2fms %7.3fms %8.2fms %8.2fms %8.2fms %6.2fx %6.2fx\n", name.c_str(), rows,
                median(command_ms), median(text_ms), median(used_ms), tool_wall, tool_cpu, ours / tool_wall,
                median(used_ms) / tool_cpu);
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
