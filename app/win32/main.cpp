// tailbench.exe: the window on Windows, a GUI program, so that it opens no
// console. The command line is tailbench.com.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "ErrorReport.h"
#include "FormMain.h"
#include "OSError.h"
#include "Options.h"
#include "Wide.h"

namespace {

constexpr int kExitUsage = 2;

struct LocalFreer {
  void operator()(wchar_t** list) const noexcept { ::LocalFree(list); }
};

// The arguments as UTF-8, the program's name first, as the command line's
// parser takes them.
std::vector<std::string> Arguments() {
  int count = 0;
  const std::unique_ptr<wchar_t*, LocalFreer> list(
      ::CommandLineToArgvW(::GetCommandLineW(), &count));
  if (!list) rtl::RaiseLastOSError("Cannot split the command line");
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(rtl::Utf8(list.get()[i]));
  return arguments;
}

// Anything but the window's own options is for the command line, which
// has no console here to print to: the box says where it runs.
int NotTheWindow(const cli::Request& request) {
  std::wstring text = request.kind == cli::Request::Kind::UsageError
                          ? rtl::Utf16(request.error) + L"\n\n"
                          : std::wstring();
  text +=
      L"tailbench.exe opens the window and takes --data-file PATH. The command line "
      L"(actions, --help, --version) is tailbench.com: run \"tailbench --help\" in a console.";
  ::MessageBoxW(nullptr, text.c_str(), ApplicationTitle().c_str(), MB_ICONERROR | MB_OK);
  return kExitUsage;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
  try {
    const cli::Request request = cli::Parse(Arguments());
    if (request.kind != cli::Request::Kind::Window) return NotTheWindow(request);
    return RunForm(request.options.dataFile, showCommand);
  } catch (...) {
    ShowCaught(nullptr);
    return 1;
  }
}
