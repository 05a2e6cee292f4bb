// The native start-up shared by the application and the devhost.
#pragma once

#include <string>

#include "app_handle.hpp"
#include "audio.hpp"
#include "model/tts.hpp"

namespace quillora {

// The build-time description of the application.
struct AppDescription {
  std::string product_name = "Quillora";
  std::string description = "Quillora App";
  std::string version = "0.38.0";
  std::string executable = "app-quillora";
  std::string identifier = "com.quillora.app";
  std::string window_label = "main";
  std::string window_title = "Quillora";
  int window_width = 1000;
  int window_height = 800;
  std::string window_url = "index.html";
};

// The platform pieces a host plugs into the start-up.
struct Backends {
  AudioOutputFactory open_audio_output;
  SynthesiserFactory create_synthesiser;
};

// Builds the description on a short-lived thread with an 8 MiB stack; stops the
// process when the thread cannot be created or the description cannot be built.
AppDescription build_description();

// The start-up hook: registers the shared values. Runs on the event-loop
// thread before any command is delivered; stops the process on fatal failures.
void run_setup_hook(AppHandle& app, AudioPlayer player, const Backends& backends);

}  // namespace quillora
