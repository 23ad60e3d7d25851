// Drives the real tailbench.exe from outside, as a user would through the
// window system: finds its form by the caption, reads its controls, presses
// its buttons and checks what they show and what they write. Run under Wine
// on an X server; the program's path comes as the one argument.
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <shlobj.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <optional>
#include <string>
#include <thread>

#include "TempFolder.h"
#include "Wide.h"

namespace {

int failures = 0;

void Check(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
  std::fflush(stdout);
  if (!ok) ++failures;
}

std::string Text(HWND window) {
  wchar_t text[256] = {};
  DWORD_PTR length = 0;
  ::SendMessageTimeoutW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 10000,
                        &length);
  return rtl::Utf8(std::wstring_view(text, length));
}

// A control's bounds in its parent's client area: left, top, width, height.
std::string Bounds(HWND control) {
  RECT r;
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(HWND_DESKTOP, ::GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
         std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

std::string Origin(HWND control) { return Bounds(control).substr(0, Bounds(control).find(' ')); }

// A program started for a check, waited for (or ended by force) and its
// handle closed when it goes.
class Started {
 public:
  // Arguments follow the program's quoted name.
  Started(const std::wstring& program, const std::wstring& arguments = {}) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const std::wstring line =
        L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" ") + arguments;
    // Under Wine a program just ended has been seen to refuse a new start
    // of itself for a moment: a start is tried a few times before it fails.
    for (int attempt = 0; attempt < 5; ++attempt) {
      std::wstring commandLine = line;
      if (::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           nullptr, &startup, &process))
        break;
      error_ = ::GetLastError();
      ::Sleep(400);
    }
    if (!process.hProcess) return;
    error_ = 0;
    ::CloseHandle(process.hThread);
    process_ = process.hProcess;
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;
  ~Started() {
    if (!process_) return;
    if (!waited_) Wait();
    ::CloseHandle(process_);
  }

  explicit operator bool() const { return process_ != nullptr; }
  DWORD Error() const { return error_; }

  // Its exit status once it ends, within 30 seconds; none when it had to be
  // ended by force.
  std::optional<DWORD> Wait() {
    waited_ = true;
    if (::WaitForSingleObject(process_, 30000) != WAIT_OBJECT_0) {
      ::TerminateProcess(process_, 1);
      return std::nullopt;
    }
    DWORD status = 1;
    ::GetExitCodeProcess(process_, &status);
    return status;
  }

 private:
  HANDLE process_ = nullptr;
  DWORD error_ = 0;
  bool waited_ = false;
};

template <class Found>
HWND WaitFor(Found found, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (HWND window = found()) return window;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return nullptr;
}

// The form once it is shown with its controls: it can be found by its name
// while it is still being made, before its buttons exist. The first
// program a new Wine server starts may take long on a busy machine.
HWND WaitForForm() {
  return WaitFor(
      [] {
        const HWND form = ::FindWindowW(L"TForm1", L"Form1");
        return form && ::IsWindowVisible(form) && ::GetDlgItem(form, 3) ? form : nullptr;
      },
      90);
}

// A figure as the labels show them: digits grouped by the separator, then the unit.
bool IsFigure(const std::string& text, const std::string& unit) {
  if (!text.ends_with(" " + unit) || text.size() == unit.size() + 1) return false;
  for (char c : text.substr(0, text.size() - unit.size() - 1)) {
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != ',' && c != '.' && c != ' ') {
      return false;
    }
  }
  return std::isdigit(static_cast<unsigned char>(text[0]));
}

// What there is instead, when the form does not come up.
void ListWindows() {
  ::EnumWindows(
      [](HWND window, LPARAM) -> BOOL {
        wchar_t className[64] = {};
        ::GetClassNameW(window, className, 64);
        std::printf("  window: class %s, caption \"%s\"\n", rtl::Utf8(className).c_str(),
                    Text(window).c_str());
        return TRUE;
      },
      0);
}

void Click(HWND button) {
  DWORD_PTR ignored;
  ::SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_BLOCK, 300000, &ignored);
}

// A length designed at 96 DPI as the form lays it out at Dpi.
int Scaled(int value, UINT dpi) { return ::MulDiv(value, static_cast<int>(dpi), 96); }

std::string BoundsText(int left, int top, int width, int height, UINT dpi) {
  return std::to_string(Scaled(left, dpi)) + "," + std::to_string(Scaled(top, dpi)) + " " +
         std::to_string(Scaled(width, dpi)) + "x" + std::to_string(Scaled(height, dpi));
}

// The designed layout times Dpi / 96, rounded as MulDiv rounds.
void CheckLayout(HWND form, HWND button[4], HWND label[5], UINT dpi = 96) {
  const std::string at = " at " + std::to_string(dpi) + " DPI";
  RECT frame, client;
  ::GetWindowRect(form, &frame);
  ::GetClientRect(form, &client);
  const std::string position =
      std::to_string(Scaled(192, dpi)) + "," + std::to_string(Scaled(107, dpi));
  Check(std::to_string(frame.left) + "," + std::to_string(frame.top) == position,
        "the form is at " + position + at);
  const std::string size =
      std::to_string(Scaled(286, dpi)) + "x" + std::to_string(Scaled(164, dpi));
  Check(std::to_string(client.right) + "x" + std::to_string(client.bottom) == size,
        "its client area is " + size + at);
  const LONG style = ::GetWindowLongW(form, GWL_STYLE);
  Check((style & WS_CAPTION) == WS_CAPTION && !(style & WS_THICKFRAME), "a fixed single border");
  const char* captions[] = {"", "50MBのファイルを作る", "最後の1MBを読み込む(TFileStream版)",
                            "最後の1MBを読み込む(FileSeek版)"};
  const int tops[] = {0, 16, 48, 104};
  for (int i = 1; i <= 3; ++i) {
    const std::string bounds = BoundsText(16, tops[i], 249, 25, dpi);
    Check(Text(button[i]) == captions[i], "Button" + std::to_string(i) + " reads " + captions[i]);
    Check(Bounds(button[i]) == bounds, "Button" + std::to_string(i) + " at " + bounds + at);
  }
  const POINT origins[] = {{}, {16, 80}, {16, 136}, {168, 80}, {168, 136}};
  for (int i = 1; i <= 4; ++i) {
    const std::string name = "Label" + std::to_string(i);
    const std::string origin = BoundsText(origins[i].x, origins[i].y, 0, 0, dpi);
    Check(Text(label[i]) == name, name + " reads " + name);
    Check(Origin(label[i]) == origin.substr(0, origin.find(' ')),
          name + " at " + origin.substr(0, origin.find(' ')) + at);
  }
  // A font handle means nothing in another process: the driver makes the
  // designed font itself, scaled, and checks that the labels are sized to
  // their captions in it.
  LOGFONTW design{};
  design.lfHeight = -Scaled(13, dpi);
  design.lfCharSet = SHIFTJIS_CHARSET;
  ::lstrcpynW(design.lfFaceName, L"ＭＳ ゴシック", LF_FACESIZE);
  const HFONT font = ::CreateFontIndirectW(&design);
  const HDC dc = ::GetDC(nullptr);
  const HGDIOBJ previous = ::SelectObject(dc, font);
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, L"Label1", 6, &extent);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  wchar_t face[LF_FACESIZE] = {};
  ::GetTextFaceW(dc, LF_FACESIZE, face);
  ::SelectObject(dc, previous);
  ::ReleaseDC(nullptr, dc);
  ::DeleteObject(font);
  const std::string textSize = std::to_string(extent.cx) + "x" + std::to_string(metrics.tmHeight);
  Check(Bounds(label[1]) == Origin(label[1]) + " " + textSize,
        "Label1 is sized to its caption in ＭＳ ゴシック at " + std::to_string(Scaled(13, dpi)) +
            " pixels (drawn with " + rtl::Utf8(face) + "): " + textSize);
  Check(::GetNextDlgTabItem(form, button[1], FALSE) == button[2] &&
            ::GetNextDlgTabItem(form, button[2], FALSE) == button[3],
        "the tab order is Button1, Button2, Button3");
}

// The taskbar button is the application's window, titled with the
// application title; it owns the form, whose caption stays Form1.
void CheckApplicationWindow(HWND form) {
  const HWND owner = ::GetWindow(form, GW_OWNER);
  wchar_t className[32] = {};
  if (owner) ::GetClassNameW(owner, className, 32);
  Check(owner && std::wstring(className) == L"TApplication",
        "the form is owned by the application's window");
  Check(owner && Text(owner) == "tailbench", "which is titled tailbench: " + Text(owner));
}

// Sends the form WM_DPICHANGED as Windows does when it moves to a monitor
// of Dpi, with the place Windows suggests: a pointer, so written into the
// form's own process.
void SendDpiChanged(HWND form, UINT dpi) {
  RECT suggested{Scaled(192, dpi), Scaled(107, dpi), Scaled(192 + 300, dpi),
                 Scaled(107 + 200, dpi)};
  DWORD id = 0;
  ::GetWindowThreadProcessId(form, &id);
  const HANDLE process =
      ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
  void* remote = process ? ::VirtualAllocEx(process, nullptr, sizeof suggested,
                                            MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)
                         : nullptr;
  Check(remote != nullptr, "the driver writes into the form's process");
  if (remote) {
    ::WriteProcessMemory(process, remote, &suggested, sizeof suggested, nullptr);
    DWORD_PTR ignored;
    ::SendMessageTimeoutW(form, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi),
                          reinterpret_cast<LPARAM>(remote), SMTO_BLOCK, 10000, &ignored);
    ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  if (process) ::CloseHandle(process);
}

void CheckDpiChange(HWND form, HWND button[4], HWND label[5]) {
  for (UINT dpi : {144u, 120u, 192u, 96u}) {
    SendDpiChanged(form, dpi);
    CheckLayout(form, button, label, dpi);
  }
}

bool IsDefault(HWND button) {
  return (::GetWindowLongW(button, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
}

void PressKey(WORD key, bool shift = false) {
  INPUT keys[4] = {};
  int count = 0;
  const auto add = [&](WORD k, DWORD flags) {
    keys[count].type = INPUT_KEYBOARD;
    keys[count].ki.wVk = k;
    keys[count++].ki.dwFlags = flags;
  };
  if (shift) add(VK_SHIFT, 0);
  add(key, 0);
  add(key, KEYEVENTF_KEYUP);
  if (shift) add(VK_SHIFT, KEYEVENTF_KEYUP);
  ::SendInput(count, keys, sizeof(INPUT));
}

int DefaultButtons(HWND button[4]) {
  int defaults = 0;
  for (int i = 1; i <= 3; ++i) defaults += IsDefault(button[i]);
  return defaults;
}

// Tab and Shift+Tab move the focus between the buttons, round, and the
// focused one alone is drawn as the default one, as the dialogs of the
// platform draw it; Enter presses it. Ends with the data file written by
// Enter on Button1, and removed again.
void CheckDefaultFrame(HWND form, HWND button[4], const std::string& dataFile) {
  ::SetForegroundWindow(form);
  Check(IsDefault(button[1]) && DefaultButtons(button) == 1, "at first Button1 is the default");
  const struct {
    bool shift;
    int focused;
  } steps[] = {{false, 2}, {false, 3}, {false, 1}, {true, 3}, {true, 2}, {true, 1}};
  for (const auto& step : steps) {
    PressKey(VK_TAB, step.shift);
    const HWND focused = WaitFor(
        [&] { return IsDefault(button[step.focused]) ? button[step.focused] : nullptr; }, 10);
    Check(focused != nullptr && DefaultButtons(button) == 1,
          std::string(step.shift ? "Shift+Tab" : "Tab") + " makes Button" +
              std::to_string(step.focused) + " the one default button");
  }
  PressKey(VK_RETURN);
  const std::wstring path = rtl::Utf16(dataFile);
  const bool written = WaitFor(
      [&]() -> HWND {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return nullptr;
        return data.nFileSizeLow == 50u << 20 && ::DeleteFileW(path.c_str()) ? form : nullptr;
      },
      60);
  Check(written, "Enter presses the focused Button1: the data file is written");
}

// Holds the data file open denying everyone: the make-file click must end
// in the standard exception report, and the file must stay as it was.
void CheckErrorReport(HWND form, HWND button1, const std::string& dataFile) {
  const HANDLE held = ::CreateFileW(rtl::Utf16(dataFile).c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  Check(held != INVALID_HANDLE_VALUE, "the driver holds the data file");
  ::PostMessageW(button1, BM_CLICK, 0, 0);
  const HWND box = WaitFor([&] { return ::FindWindowW(L"#32770", L"tailbench"); }, 30);
  Check(box != nullptr, "a message box titled tailbench comes up");
  if (box) {
    Check(::GetWindow(box, GW_OWNER) == form, "the form owns it");
    Check(Text(::GetDlgItem(box, 0xFFFF)) == "File in use by another process.",
          "it says: File in use by another process.");
    Check(::GetDlgItem(box, IDOK) != nullptr && ::GetDlgItem(box, IDCANCEL) == nullptr,
          "it has one OK button");
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    WaitFor([&] { return ::IsWindow(box) ? nullptr : form; }, 30);
  }
  ::CloseHandle(held);
  Check(testing_support::ReadAll(dataFile).size() == 50u << 20, "the data file stayed whole");
}

// The tooltip text the form gave Label, read in the form's own process: a
// tooltip control's messages carry pointers.
std::string TipText(HWND form, HWND label) {
  HWND tips = nullptr;
  for (HWND w = ::FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); w && !tips;
       w = ::FindWindowExW(nullptr, w, TOOLTIPS_CLASSW, nullptr)) {
    if (::GetWindow(w, GW_OWNER) == form) tips = w;
  }
  DWORD id = 0;
  ::GetWindowThreadProcessId(form, &id);
  const HANDLE process =
      ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
  if (!tips || !process) return "(no tooltip control)";
  constexpr std::size_t kTextAt = 1024, kChars = 256;
  auto* remote = static_cast<char*>(
      ::VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  TTTOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = form;
  tool.uId = reinterpret_cast<UINT_PTR>(label);
  tool.lpszText = reinterpret_cast<wchar_t*>(remote + kTextAt);
  wchar_t text[kChars] = {};
  ::WriteProcessMemory(process, remote, &tool, sizeof tool, nullptr);
  ::WriteProcessMemory(process, remote + kTextAt, text, sizeof text, nullptr);
  DWORD_PTR ignored;
  ::SendMessageTimeoutW(tips, TTM_GETTEXTW, kChars, reinterpret_cast<LPARAM>(remote), SMTO_BLOCK,
                        10000, &ignored);
  ::ReadProcessMemory(process, remote + kTextAt, text, sizeof text - sizeof(wchar_t), nullptr);
  ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  ::CloseHandle(process);
  return rtl::Utf8(text);
}

// Presses Ctrl+C on the form as the keyboard would, and gives back the
// clipboard's Unicode text once the form has put it there.
std::string CopiedReport(HWND form) {
  if (::OpenClipboard(nullptr)) {
    ::EmptyClipboard();
    ::CloseClipboard();
  }
  ::SetForegroundWindow(form);
  INPUT keys[4] = {};
  for (INPUT& key : keys) key.type = INPUT_KEYBOARD;
  keys[0].ki.wVk = keys[3].ki.wVk = VK_CONTROL;
  keys[1].ki.wVk = keys[2].ki.wVk = 'C';
  keys[2].ki.dwFlags = keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
  ::SendInput(4, keys, sizeof(INPUT));
  std::string text;
  WaitFor(
      [&]() -> HWND {
        if (!::IsClipboardFormatAvailable(CF_UNICODETEXT) || !::OpenClipboard(nullptr))
          return nullptr;
        if (const HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
          text = rtl::Utf8(static_cast<const wchar_t*>(::GlobalLock(data)));
          ::GlobalUnlock(data);
        }
        ::CloseClipboard();
        return text.empty() ? nullptr : form;
      },
      30);
  return text;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// A read-only data file: the stream reads it, the record method cannot open
// it read-write and its time label shows ---, its heap label keeps what it had.
void CheckReadOnlyFile(HWND button[4], HWND label[5], const std::string& dataFile) {
  const std::wstring path = rtl::Utf16(dataFile);
  Check(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY) != 0,
        "the data file is made read-only");
  const std::string heapBefore = Text(label[4]);
  Click(button[2]);
  Check(IsFigure(Text(label[1]), "msec"), "the stream reads it: " + Text(label[1]));
  Click(button[3]);
  Check(Text(label[2]) == "---", "the record method shows ---: " + Text(label[2]));
  Check(TipText(::GetParent(label[2]), label[2]).empty(),
        "and its time label's tooltip is cleared: " + TipText(::GetParent(label[2]), label[2]));
  Check(Text(label[4]) == heapBefore, "and keeps its heap figure: " + Text(label[4]));
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Ctrl+C: every click that made a run, in order, a failed one with its
// cause, and a summary of an action that ran more than once.
void CheckCopiedReport(HWND form) {
  const std::string report = CopiedReport(form);
  Check(!report.empty(), "Ctrl+C puts a report on the clipboard");
  Check(report.starts_with("make"), "it starts with the make");
  Check(Count(report, "\nstream  run") == 2 && Count(report, "\nrecord  run") == 2,
        "it holds both reads of each method");
  Check(Count(report, "File in use by another process.") == 1,
        "the make that met the held file, with its cause");
  Check(Count(report, "File access denied.") == 1, "the record read of the read-only file");
  Check(Count(report, " µs") >= 3, "the runs' microseconds");
  std::printf("%s", report.c_str());
}

// --data-file: the window writes and reads the file named instead. The
// command line's program opens the same window when given no action.
void CheckDataFileOption(const std::wstring& program) {
  testing_support::TempFolder folder;
  const std::string dataFile = folder.Path("named data.txt");
  Started process(program, L"--data-file \"" + rtl::Utf16(dataFile) + L"\"");
  if (!process) {
    Check(false,
          "the program starts with --data-file (error " + std::to_string(process.Error()) + ")");
    return;
  }
  const HWND form = WaitForForm();
  const std::string name = rtl::Utf8(program.substr(program.find_last_of(L"\\") + 1));
  Check(form != nullptr, name + " with --data-file brings up the form");
  if (form) {
    Click(::GetDlgItem(form, 1));
    Check(testing_support::ReadAll(dataFile).size() == 50u << 20,
          "Button1 wrote the file --data-file names");
    ::PostMessageW(form, WM_CLOSE, 0, 0);
  }
}

// An action given to the window's program: a box says the command line is
// tailbench.com, and the program ends with status 2, no form shown.
void CheckActionGivenToTheWindow(const std::wstring& program) {
  Started process(program, L"stream");
  if (!process) {
    Check(false,
          "the program starts with an action (error " + std::to_string(process.Error()) + ")");
    return;
  }
  const HWND box = WaitFor([] { return ::FindWindowW(L"#32770", L"tailbench"); }, 30);
  Check(box != nullptr, "given an action, tailbench.exe shows a box");
  if (box) {
    const std::string text = Text(::GetDlgItem(box, 0xFFFF));
    Check(text.find("tailbench.com") != std::string::npos, "it names tailbench.com: " + text);
    Check(::FindWindowW(L"TForm1", nullptr) == nullptr, "and shows no form");
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  }
  Check(process.Wait() == 2u, "it ends with status 2");
}

void FindControls(HWND form, HWND button[4], HWND label[5]) {
  for (int i = 1; i <= 3; ++i) button[i] = ::GetDlgItem(form, i);
  int next = 1;
  for (HWND child = ::GetWindow(form, GW_CHILD); child && next <= 4;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    wchar_t className[32];
    ::GetClassNameW(child, className, 32);
    if (std::wstring(className) == L"TLabel") label[next++] = child;
  }
}

// The program started on a screen of Dpi (the prefix's LogPixels): the form
// comes up laid out for it.
int DriveLayout(const std::wstring& program, UINT dpi) {
  Started process(program);
  if (!process) {
    std::printf("FAILED: cannot start the program (Windows error %lu)\n", process.Error());
    return 1;
  }
  const HWND form = WaitForForm();
  Check(form != nullptr, "the form comes up at " + std::to_string(dpi) + " DPI");
  if (form) {
    HWND button[4] = {}, label[5] = {};
    FindControls(form, button, label);
    CheckLayout(form, button, label, dpi);
    ::PostMessageW(form, WM_CLOSE, 0, 0);
  }
  return failures == 0 ? 0 : 1;
}

// The program a shortcut starts, as the shell reads the shortcut.
std::wstring ShortcutTarget(const std::wstring& shortcut) {
  std::wstring target;
  if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return target;
  IShellLinkW* link = nullptr;
  if (SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      wchar_t path[MAX_PATH] = {};
      if (SUCCEEDED(file->Load(shortcut.c_str(), STGM_READ)) &&
          SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, 0)))
        target = path;
      file->Release();
    }
    link->Release();
  }
  ::CoUninitialize();
  return target;
}

// An installed copy started by its Start-menu shortcut: Button1 names the
// data file in the user's local application data and writes it there.
int DriveShortcut(const std::wstring& shortcut, const std::string& dataFile) {
  const std::wstring program = ShortcutTarget(shortcut);
  Check(program.ends_with(L"\\tailbench.exe"), "the shortcut starts " + rtl::Utf8(program));
  Started process(program);
  if (!process) {
    std::printf("FAILED: cannot start the program (Windows error %lu)\n", process.Error());
    return 1;
  }
  const HWND form = WaitForForm();
  Check(form != nullptr, "the installed form comes up");
  if (form) {
    const HWND button1 = ::GetDlgItem(form, 1);
    const std::string tip = TipText(form, button1);
    Check(tip == "Writes the data file: " + dataFile, "Button1's tooltip: " + tip);
    Click(button1);
    Check(testing_support::ReadAll(dataFile).size() == 50u << 20,
          "Button1 wrote the data file " + dataFile);
    ::PostMessageW(form, WM_CLOSE, 0, 0);
  }
  return failures == 0 ? 0 : 1;
}

int Drive(const std::wstring& program, const std::wstring& console) {
  const std::string dataFile = rtl::Utf8(program.substr(0, program.find_last_of(L'.'))) + ".txt";
  ::DeleteFileW(rtl::Utf16(dataFile).c_str());
  Started process(program);
  if (!process) {
    std::printf("FAILED: cannot start the program (Windows error %lu)\n", process.Error());
    return 1;
  }
  const HWND form = WaitForForm();
  Check(form != nullptr, "the form Form1 comes up");
  if (!form) ListWindows();
  if (form) {
    HWND button[4] = {}, label[5] = {};
    FindControls(form, button, label);
    CheckLayout(form, button, label);
    CheckApplicationWindow(form);
    CheckDpiChange(form, button, label);
    CheckDefaultFrame(form, button, dataFile);

    Click(button[2]);
    Check(Text(label[1]) == "Label1", "without a data file, reading changes nothing");
    Click(button[1]);
    const std::string content = testing_support::ReadAll(dataFile);
    const std::string line = std::string(1021, '*') + "#\r\n";
    bool alike = content.size() == 50u << 20;
    for (std::size_t at = 0; alike && at < content.size(); at += line.size()) {
      alike = content.compare(at, line.size(), line) == 0;
    }
    Check(alike, "Button1 wrote 50 MiB of identical 1,024-byte lines beside the program");

    Click(button[2]);
    Check(IsFigure(Text(label[1]), "msec"), "Label1 shows the stream's time: " + Text(label[1]));
    Check(IsFigure(Text(label[3]), "kbyte"), "Label3 shows its heap growth: " + Text(label[3]));
    Check(IsFigure(TipText(form, label[1]), "µs"),
          "Label1's tooltip gives the microseconds: " + TipText(form, label[1]));
    Check(Text(label[2]) == "Label2" && Text(label[4]) == "Label4", "Label2 and Label4 untouched");
    Click(button[3]);
    Check(IsFigure(Text(label[2]), "msec"),
          "Label2 shows the record file's time: " + Text(label[2]));
    Check(IsFigure(Text(label[4]), "kbyte"), "Label4 shows its heap growth: " + Text(label[4]));
    Check(Origin(label[4]) == "168,136", "Label4 stays where it was");

    CheckErrorReport(form, button[1], dataFile);
    CheckReadOnlyFile(button, label, dataFile);
    CheckCopiedReport(form);
    ::PostMessageW(form, WM_CLOSE, 0, 0);
  }
  Check(process.Wait() == 0u, "the program ends with status 0 when its form closes");
  ::DeleteFileW(rtl::Utf16(dataFile).c_str());
  CheckDataFileOption(program);
  CheckActionGivenToTheWindow(program);
  CheckDataFileOption(console);
  return failures == 0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const bool layout = argc == 4 && std::wstring(argv[1]) == L"--layout";
  const bool shortcut = argc == 4 && std::wstring(argv[1]) == L"--shortcut";
  if (argc != 3 && !layout && !shortcut) {
    std::fprintf(stderr,
                 "usage: tailbench_form_driver PATH-OF-tailbench.exe PATH-OF-tailbench.com\n"
                 "       tailbench_form_driver --layout DPI PATH-OF-tailbench.exe\n"
                 "       tailbench_form_driver --shortcut PATH-OF-SHORTCUT DATA-FILE\n");
    return 2;
  }
  try {
    if (layout) return DriveLayout(argv[3], static_cast<UINT>(std::wcstoul(argv[2], nullptr, 10)));
    if (shortcut) return DriveShortcut(argv[2], rtl::Utf8(argv[3]));
    return Drive(argv[1], argv[2]);
  } catch (const std::exception& e) {
    std::printf("FAILED: %s\n", e.what());
    return 1;
  }
}
