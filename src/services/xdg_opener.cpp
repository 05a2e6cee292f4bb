#include "services/xdg_opener.hpp"

#include "base/process.hpp"

namespace quillora {

namespace {

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

class XdgOpener final : public Opener {
 public:
  XdgOpener(std::string program, std::chrono::milliseconds reveal_wait)
      : program_(std::move(program)), reveal_wait_(reveal_wait) {}

  Result<> open(const std::string& target) override {
    // One argument, no shell: the target cannot become an option or a command.
    return start_detached(program_, {target});
  }

  Result<> reveal(const std::filesystem::path& directory) override {
    // xdg-open has no "select this item" mode: it opens the directory itself.
    auto finished = run_capturing_errors(program_, {directory.string()}, reveal_wait_);
    if (!finished) return std::unexpected(finished.error());
    // Still running: in its generic mode xdg-open runs the file manager in
    // the foreground, so it is showing the folder.
    if (!*finished) return {};
    if (!(*finished)->succeeded()) {
      return std::unexpected(Error::io_custom("Other", "xdg-open failed with " + (*finished)->describe_status() + ": " +
                                                           trimmed((*finished)->error_output)));
    }
    return {};
  }

 private:
  std::string program_;
  std::chrono::milliseconds reveal_wait_;
};

}  // namespace

std::shared_ptr<Opener> make_xdg_opener(std::string program, std::chrono::milliseconds reveal_wait) {
  return std::make_shared<XdgOpener>(std::move(program), reveal_wait);
}

}  // namespace quillora
