// Presses Ctrl+C on a command-line run of tailbench.com as a console user
// would: the driver gets a console of its own, starts the program attached
// to it with its output and errors going to files, waits until the first
// runs are written, then sends Ctrl+C to the console. Its exit status is the
// program's. Run under Wine: Wine gives a console to a program that asks.
//   tailbench_ctrlc_driver PROGRAM OUT ERR ARGUMENTS...
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr LONGLONG kWrittenBeforeCtrlC = 1500;  // bytes: a few runs' lines

HANDLE Inheritable(const wchar_t* path) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

int Fail(const char* what) {
  std::fprintf(stderr, "tailbench_ctrlc_driver: %s failed (%lu)\n", what, ::GetLastError());
  return 3;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: tailbench_ctrlc_driver PROGRAM OUT ERR ARGUMENTS...\n");
    return 2;
  }
  ::FreeConsole();
  if (!::AllocConsole()) return Fail("AllocConsole");
  const HANDLE out = Inheritable(argv[2]), err = Inheritable(argv[3]);
  if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) return Fail("CreateFileW");
  std::wstring commandLine = L"\"" + std::wstring(argv[1]) + L"\"";
  for (int i = 4; i < argc; ++i) commandLine += L" \"" + std::wstring(argv[i]) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(argv[1], commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process))
    return Fail("CreateProcessW");
  LARGE_INTEGER written{};
  for (int i = 0; i < 600 && written.QuadPart < kWrittenBeforeCtrlC; ++i) {
    if (::WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) break;
    ::GetFileSizeEx(out, &written);
  }
  // The driver shares the console: it lets Ctrl+C pass by itself. The
  // program was started before, so it does not inherit that.
  ::SetConsoleCtrlHandler(nullptr, TRUE);
  if (!::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) return Fail("GenerateConsoleCtrlEvent");
  if (::WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.hProcess, 4);
    std::fprintf(stderr, "tailbench_ctrlc_driver: the program did not end after Ctrl+C\n");
    return 4;
  }
  DWORD status = 3;
  ::GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
