// Scan of a large library directory against merely reading its bytes.
// Generates 2,000 YAML libraries and 200 ZIP libraries (100 sentences each,
// the ZIPs with a 5 KiB clip per sentence) in a temporary directory, then
// times: reading every file whole (in this process, and with `cat`), and the
// library scan. Prints the figures, their ratio and the peak memory.
//   library_scan_bench [yaml_count zip_count runs]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <yaml.h>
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

#include "base/files.hpp"
#include "domain/library/library_scan.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Builds the YAML by hand, so the indentation in these strings is what nests each sentence under
// sentence_infos. The text depends only on the two arguments, so every run generates the same
// documents.
std::string document(int index, int sentences) {
  std::string out = "title: Library " + std::to_string(index) + "\ndescription: Generated for the scan benchmark\n";
  out += "sentence_infos:\n";
  for (int s = 1; s <= sentences; ++s) {
    char id[16];
    // Padding to three digits makes sentence 7 "s007", the same stem zip_library() gives the clip
    // "s007.mp3".
    std::snprintf(id, sizeof id, "s%03d", s);
    out += "  - id: " + std::string(id) + "\n";
    out += "    text: This is sentence number " + std::to_string(s) + " of library " + std::to_string(index) +
           ", written to measure the scan.\n";
    out += "    translation: これはライブラリ" + std::to_string(index) + "の" + std::to_string(s) +
           "番目の文で、スキャンを測るためのものです。\n";
  }
  return out;
}

// Appends the low byte first, since ZIP fields are little-endian, whatever the host's byte order.
// Bits above the lowest 16 are dropped: 0x0403 becomes the bytes 03 04.
void put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
// The low half goes first, which keeps all four bytes little-endian.
void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

std::string raw_deflate(const std::string& data) {
  z_stream z{};
  // Negative window bits make zlib write a bare Deflate stream without its own header and
  // checksum, which is the form a ZIP entry holds.
  deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound() needs the initialised stream and gives the worst-case size, so one deflate()
  // call with Z_FINISH has room for the whole output. The string is cut to the real length
  // afterwards.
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
  // `data` holds the uncompressed bytes, needed for the CRC and the original size; `stored` holds
  // the bytes that go into the archive. Method 8 is Deflate and 0 is stored, where both strings
  // are equal.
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
    // Random bytes barely compress, much like real audio, so storing them unchanged is realistic.
    // The generator is shared by all libraries, so its sequence runs on from one clip to the next.
    for (char& c : clip) c = static_cast<char>(rng());
    entries.push_back({name, clip, clip, 0});
  }
  // One pass fills both buffers: `out` gets each local header with its bytes, `central` the
  // matching directory record, which is appended once all entries are written.
  std::string out, central;
  for (const Entry& e : entries) {
    std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
    // Taken before the header is appended, because the directory record must point at the start of
    // the local header. The first entry gets 0.
    std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    put32(out, 0x04034b50), put16(out, 20), put16(out, 0), put16(out, e.method), put16(out, 0), put16(out, 0x21);
    // The order is fixed by the format: CRC of the uncompressed bytes, then the stored size, then
    // the original size. The directory record below must repeat the same values.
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
  // Must be read before `central` is appended, as the end record gives the position where the
  // directory begins.
  std::uint32_t directory_offset = static_cast<std::uint32_t>(out.size());
  out += central;
  // The entry count is a 16-bit field, so this plain layout holds at most 65,535 entries; 100
  // sentences make 101 with the document.
  put32(out, 0x06054b50), put16(out, 0), put16(out, 0), put16(out, entries.size()), put16(out, entries.size());
  put32(out, central.size()), put32(out, directory_offset), put16(out, 0);
  return out;
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// CPU time of every thread of this process so far (user + system).
double cpu_seconds() {
  rusage usage{};
  // RUSAGE_SELF includes threads that have already ended but not child processes, so worker
  // threads are counted and `cat` is not.
  getrusage(RUSAGE_SELF, &usage);
  auto secs = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return secs(usage.ru_utime) + secs(usage.ru_stime);
}

// What the YAML tokenizer alone costs for the same bytes: every event of
// every document, nothing built. The floor of any scan that parses YAML.
std::size_t tokenize_all(const std::vector<std::string>& documents) {
  std::size_t events = 0;
  for (const std::string& text : documents) {
    yaml_parser_t parser;
    yaml_parser_initialize(&parser);
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    for (;;) {
      yaml_event_t event;
      // A parse error ends this document early without counting an event; the next document starts
      // with a fresh parser.
      if (!yaml_parser_parse(&parser, &event)) break;
      // The type is read before the event is deleted, since deletion clears the event.
      bool end = event.type == YAML_STREAM_END_EVENT;
      yaml_event_delete(&event);
      ++events;
      if (end) break;
    }
    yaml_parser_delete(&parser);
  }
  return events;
}

// On Linux the figure is in KiB and is a high-water mark: it does not fall when memory is freed,
// so the moment of the call matters.
long peak_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Reads every file whole, one after the other, as cat would.
std::uint64_t read_all(const std::vector<fs::path>& files) {
  std::uint64_t total = 0;
  // One buffer serves all files, so memory use does not grow with their size.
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
  // mkdtemp() replaces the X characters in place, so the pattern has to be a writable array.
  if (!mkdtemp(pattern)) return 1;
  fs::path root = pattern;
  auto generate_start = Clock::now();
  // The fixed seed gives the same clip bytes on every run, keeping results comparable.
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
  // The paths are collected once, so every reading pass visits the files in the same order.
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

  // Peak memory of a scan, measured in a child that does nothing else.
  long scan_peak_kib = -1;
  // The fork comes before the documents are loaded, so their memory does not count towards the
  // child's peak. _exit() skips flushing the stdio buffer copied from the parent, which could
  // otherwise print the earlier lines twice.
  if (pid_t child = fork(); child == 0) {
    _exit(quillora::LibraryRootPath(root).find_data_files_with_warnings() ? 0 : 1);
  } else if (child > 0) {
    int status = 0;
    rusage usage{};
    // wait4() reports the usage of this one child. The peak stays -1 unless the child exits
    // normally with status 0.
    if (wait4(child, &status, 0, &usage) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      scan_peak_kib = usage.ru_maxrss;
    }
  }
  long base_kib = peak_rss_kib();

  // Held in memory so that the tokenizer's time contains no file reading.
  std::vector<std::string> documents;
  for (const fs::path& f : files) {
    if (f.native().ends_with(".yaml")) documents.push_back(*quillora::read_whole_file(f));
  }

  // Wall-clock and CPU times, best of the runs each.
  double read_wall = 1e9, read_cpu = 1e9, cat_wall = 1e9, tokenize_cpu = 1e9, scan_wall = 1e9, scan_cpu = 1e9;
  std::size_t libraries = 0, warnings = 0;
  // Changing directory first lets the shell expand `*` to short relative names, which keeps the
  // argument list small for thousands of files.
  std::string cat = "cd '" + root.string() + "' && cat -- * > /dev/null";
  for (int run = 0; run < runs; ++run) {
    auto start = Clock::now();
    double cpu = cpu_seconds();
    // The total must equal that of the warming pass; a different count means the files were not
    // read whole, and the timing would be worthless.
    if (read_all(files) != bytes) return 1;
    read_wall = std::min(read_wall, seconds_since(start));
    read_cpu = std::min(read_cpu, cpu_seconds() - cpu);

    start = Clock::now();
    // Only wall time is taken here, and it includes starting the shell and `cat`.
    if (std::system(cat.c_str()) != 0) return 1;
    cat_wall = std::min(cat_wall, seconds_since(start));

    cpu = cpu_seconds();
    tokenize_all(documents);
    tokenize_cpu = std::min(tokenize_cpu, cpu_seconds() - cpu);

    start = Clock::now();
    cpu = cpu_seconds();
    auto scan = quillora::LibraryRootPath(root).find_data_files_with_warnings();
    scan_wall = std::min(scan_wall, seconds_since(start));
    scan_cpu = std::min(scan_cpu, cpu_seconds() - cpu);
    // Checked after both clocks are read, so the check is not part of the measured time.
    if (!scan) return 1;
    libraries = scan->libraries.size();
    warnings = scan->warnings.size();
  }

  std::printf("scan result: %zu libraries, %zu warnings\n", libraries, warnings);
  std::printf("best of %d runs (wall clock / CPU of all threads):\n", runs);
  std::printf("  read every file whole (1 thread):        %8.1f ms / %8.1f ms\n", read_wall * 1e3, read_cpu * 1e3);
  std::printf("  cat every file > /dev/null:              %8.1f ms\n", cat_wall * 1e3);
  std::printf("  libyaml tokenizing the YAML bytes alone:            %8.1f ms\n", tokenize_cpu * 1e3);
  std::printf("  library scan:                            %8.1f ms / %8.1f ms\n", scan_wall * 1e3, scan_cpu * 1e3);
  // Reading uses one thread, so work spread over several threads shows up in the CPU ratio: a scan
  // of 100 ms wall and 400 ms CPU against a read of 50 ms for both gives 2.0 and 8.0.
  std::printf("  scan / read: %.1f (wall), %.1f (CPU); scan / cat: %.2f; scan CPU / tokenizing: %.2f\n",
              scan_wall / read_wall, scan_cpu / read_cpu, scan_wall / cat_wall, scan_cpu / tokenize_cpu);
  std::printf("peak RSS of a process that only scans: %.1f MiB (this process before it: %.1f MiB)\n",
              scan_peak_kib / 1024.0, base_kib / 1024.0);
  fs::remove_all(root);
  return 0;
}
