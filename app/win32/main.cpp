#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <optional>
#include <string>
#include <vector>

#include "ErrorReport.h"
#include "FormMain.h"
#include "Wide.h"

namespace {

constexpr int kExitUsage = 2;

std::vector<std::wstring> Arguments() {
  int count = 0;
  wchar_t** list = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!list) return {};
  std::vector<std::wstring> arguments(list + 1, list + count);
  ::LocalFree(list);
  return arguments;
}

// The window takes one option, --data-file PATH (or --data-file=PATH): the
// data file as UTF-8. Anything else is a usage error, said in the box.
std::optional<std::string> DataFileOf(const std::vector<std::wstring>& arguments,
                                      std::wstring& error) {
  std::string dataFile;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::wstring& argument = arguments[i];
    if (argument == L"--data-file" && i + 1 < arguments.size()) {
      dataFile = rtl::Utf8(arguments[++i]);
    } else if (argument.starts_with(L"--data-file=")) {
      dataFile = rtl::Utf8(argument.substr(12));
    } else {
      error = argument == L"--data-file" ? L"--data-file needs a path"
                                         : L"the window takes no \"" + argument + L"\"";
      return std::nullopt;
    }
  }
  return dataFile;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
  try {
    std::wstring error;
    const std::optional<std::string> dataFile = DataFileOf(Arguments(), error);
    if (!dataFile) {
      const std::wstring text =
          error +
          L".\n\nThe window takes --data-file PATH; the command line runs as tailbench.com.";
      ::MessageBoxW(nullptr, text.c_str(), ApplicationTitle().c_str(), MB_ICONERROR | MB_OK);
      return kExitUsage;
    }
    return RunForm(*dataFile, showCommand);
  } catch (...) {
    ShowException(nullptr, std::current_exception());
    return 1;
  }
}
