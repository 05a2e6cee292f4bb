// Scan of a large library directory against merely reading its bytes.
// Generates 2,000 YAML libraries and 200 ZIP libraries (100 sentences each,
// the ZIPs with a 5 KiB clip per sentence) in a temporary directory, then
// times: reading every file whole (in this process, and with `cat`), and the
// library scan. Prints the figures, their ratio and the peak memory.
//   library_scan_bench [yaml_count zip_count runs]
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "model/library_scan.hpp"
#include "platform/files.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string document(int index, int sentences) {
  std::string out = "title: Library " + std::to_string(index) + "\ndescription: Generated for the scan benchmark\n";
  out += "sentence_infos:\n";
  for (int s = 1; s <= sentences; ++s) {
    char id[16];
    std::snprintf(id, sizeof id, "s%03d", s);
    out += "  - id: " + std::string(id) + "\n";
    out += "    text: This is sentence number " + std::to_string(s) + " of library " + std::to_string(index) +
           ", written to measure the scan.\n";
    out += "    translation: これはライブラリ" + std::to_string(index) + "の" + std::to_string(s) +
           "番目の文で、スキャンを測るためのものです。\n";
  }
  return out;
}

void put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

std::string raw_deflate(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// A ZIP with the document (Deflate) and one stored clip per sentence.
std::string zip_library(int index, int sentences, std::mt19937& rng) {
  struct Entry {
    std::string name, data, stored;
    std::uint16_t method;
  };
  std::vector<Entry> entries;
  std::string doc = document(index, sentences);
  entries.push_back({"quillora.yaml", doc, raw_deflate(doc), 8});
  for (int s = 1; s <= sentences; ++s) {
    char name[16];
    std::snprintf(name, sizeof name, "s%03d.mp3", s);
    std::string clip(5 * 1024, '\0');
    for (char& c : clip) c = static_cast<char>(rng());
    entries.push_back({name, clip, clip, 0});
  }
  std::string out, central;
  for (const Entry& e : entries) {
    std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
    std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    put32(out, 0x04034b50), put16(out, 20), put16(out, 0), put16(out, e.method), put16(out, 0), put16(out, 0x21);
    put32(out, crc), put32(out, e.stored.size()), put32(out, e.data.size());
    put16(out, e.name.size()), put16(out, 0);
    out += e.name + e.stored;
    put32(central, 0x02014b50), put16(central, 0x031e), put16(central, 20), put16(central, 0);
    put16(central, e.method), put16(central, 0), put16(central, 0x21), put32(central, crc);
    put32(central, e.stored.size()), put32(central, e.data.size()), put16(central, e.name.size());
    put16(central, 0), put16(central, 0), put16(central, 0), put16(central, 0), put32(central, 0);
    put32(central, offset);
    central += e.name;
  }
  std::uint32_t directory_offset = static_cast<std::uint32_t>(out.size());
  out += central;
  put32(out, 0x06054b50), put16(out, 0), put16(out, 0), put16(out, entries.size()), put16(out, entries.size());
  put32(out, central.size()), put32(out, directory_offset), put16(out, 0);
  return out;
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

long peak_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Reads every file whole, one after the other, as cat would.
std::uint64_t read_all(const std::vector<fs::path>& files) {
  std::uint64_t total = 0;
  std::vector<char> buffer(128 * 1024);
  for (const fs::path& file : files) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) std::abort();
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) total += static_cast<std::uint64_t>(n);
    ::close(fd);
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  int yaml_count = argc > 1 ? std::atoi(argv[1]) : 2000;
  int zip_count = argc > 2 ? std::atoi(argv[2]) : 200;
  int runs = argc > 3 ? std::atoi(argv[3]) : 5;
  constexpr int kSentences = 100;

  char pattern[] = "/tmp/quillora-scan-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  fs::path root = pattern;
  auto generate_start = Clock::now();
  std::mt19937 rng(42);
  for (int i = 0; i < yaml_count; ++i) {
    if (!quillora::write_whole_file(root / ("lib" + std::to_string(i) + ".quillora.yaml"), document(i, kSentences))) {
      return 1;
    }
  }
  for (int i = 0; i < zip_count; ++i) {
    if (!quillora::write_whole_file(root / ("zip" + std::to_string(i) + ".quillora.zip"),
                                    zip_library(i, kSentences, rng))) {
      return 1;
    }
  }
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(root)) files.push_back(entry.path());
  std::printf("generated %d YAML + %d ZIP libraries (%d sentences each) in %.1f s under %s\n", yaml_count, zip_count,
              kSentences, seconds_since(generate_start), root.c_str());

  std::uint64_t bytes = read_all(files);  // warms the page cache
  std::uint64_t yaml_bytes = 0;
  for (const fs::path& f : files) {
    if (f.native().ends_with(".yaml")) yaml_bytes += fs::file_size(f);
  }
  std::printf("files: %zu, bytes: %.1f MiB (YAML %.1f MiB, ZIP %.1f MiB), logical CPUs: %u\n", files.size(),
              bytes / 1048576.0, yaml_bytes / 1048576.0, (bytes - yaml_bytes) / 1048576.0,
              std::thread::hardware_concurrency());

  double best_read = 1e9, best_cat = 1e9, best_scan = 1e9;
  long rss_before_scan = peak_rss_kib();
  std::size_t libraries = 0, warnings = 0;
  std::string cat = "cd '" + root.string() + "' && cat -- * > /dev/null";
  for (int run = 0; run < runs; ++run) {
    auto start = Clock::now();
    if (read_all(files) != bytes) return 1;
    best_read = std::min(best_read, seconds_since(start));

    start = Clock::now();
    if (std::system(cat.c_str()) != 0) return 1;
    best_cat = std::min(best_cat, seconds_since(start));

    start = Clock::now();
    auto scan = quillora::LibraryRootPath(root).find_data_files_with_warnings();
    double took = seconds_since(start);
    if (!scan) return 1;
    best_scan = std::min(best_scan, took);
    libraries = scan->libraries.size();
    warnings = scan->warnings.size();
  }
  long rss_after_scan = peak_rss_kib();

  std::printf("scan result: %zu libraries, %zu warnings\n", libraries, warnings);
  std::printf("best of %d runs:\n", runs);
  std::printf("  read every file whole (this process, 1 thread): %8.1f ms\n", best_read * 1e3);
  std::printf("  cat every file > /dev/null:                      %8.1f ms\n", best_cat * 1e3);
  std::printf("  library scan:                                    %8.1f ms\n", best_scan * 1e3);
  std::printf("  scan / read: %.2f   scan / cat: %.2f\n", best_scan / best_read, best_scan / best_cat);
  std::printf("peak RSS: %.1f MiB before the scans, %.1f MiB after\n", rss_before_scan / 1024.0,
              rss_after_scan / 1024.0);
  fs::remove_all(root);
  return 0;
}
