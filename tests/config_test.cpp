#include <gtest/gtest.h>

#include "model/config.hpp"

namespace quillora {
namespace {

TEST(ConfigFile, WritesFourLinesWithoutFinalLineBreak) {
  ConfigImpl config("/home/ann/quillora", std::nullopt);
  EXPECT_EQ(config.to_pretty_text(), "{\n  \"library_root_path\": \"/home/ann/quillora\",\n  \"voice_id\": null\n}");
}

}  // namespace
}  // namespace quillora
