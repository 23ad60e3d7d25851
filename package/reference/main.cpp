// Writes the manual page and the completions of bash, zsh and fish from the
// program's own tables, so that they list what the program takes.
//   tailbench_reference MANUAL_TEMPLATE VERSION OUTPUT_FOLDER
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>

#include "Commands.h"
#include "Completions.h"
#include "Manual.h"

namespace {

void Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: tailbench_reference MANUAL_TEMPLATE VERSION OUTPUT_FOLDER\n");
    return 2;
  }
  try {
    const std::string folder = std::string(argv[3]) + "/";
    const auto commands = reference::ReadCommands();
    Write(folder + "tailbench.1", reference::ManualPage(Read(argv[1]), commands, argv[2]));
    Write(folder + "completions/tailbench.bash", reference::BashCompletion(commands));
    Write(folder + "completions/_tailbench", reference::ZshCompletion(commands));
    Write(folder + "completions/tailbench.fish", reference::FishCompletion(commands));
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tailbench_reference: %s\n", error.what());
    return 1;
  }
}
