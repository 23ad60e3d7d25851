#include "Unit1.h"

#include <stdexcept>
#include <string_view>

#include "Desktop.h"
#include "ErrorReport.h"
#include "TextReport.h"
#include "WaitCursor.h"
#include "Wide.h"

namespace {

constexpr wchar_t kClassName[] = L"TForm1";
constexpr POINT kPosition{192, 107};
constexpr SIZE kClientSize{286, 164};
// A fixed single border with the system menu and both boxes.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
// The command the copy keys send; the buttons have ids 1 to 3.
constexpr WORD kCopyCommand = 100;

struct ButtonDesign {
  int id;
  const wchar_t* caption;
  RECT bounds;  // left, top, width, height
};

// In tab order.
constexpr std::array<ButtonDesign, 3> kButtons = {{
    {1, L"50MBのファイルを作る", {16, 16, 249, 25}},
    {2, L"最後の1MBを読み込む(TFileStream版)", {16, 48, 249, 25}},
    {3, L"最後の1MBを読み込む(FileSeek版)", {16, 104, 249, 25}},
}};

// The designed face, 13 pixels high, in the Shift-JIS character set; where
// it is missing the system's font substitution picks the stand-in.
FontHandle GothicFont() {
  LOGFONTW font{};
  font.lfHeight = -13;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = SHIFTJIS_CHARSET;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  ::lstrcpynW(font.lfFaceName, L"ＭＳ ゴシック", LF_FACESIZE);
  FontHandle handle(::CreateFontIndirectW(&font));
  if (!handle) throw std::runtime_error("Cannot create the form's font");
  return handle;
}

void RegisterFormClass(WNDPROC procedure) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = procedure;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  if (!::RegisterClassExW(&wc)) throw std::runtime_error("Cannot register the form's class");
}

// Ctrl+C and Ctrl+Insert, the copy keys of the platform.
AcceleratorHandle CopyKeys() {
  ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'C', kCopyCommand},
                  {FVIRTKEY | FCONTROL, VK_INSERT, kCopyCommand}};
  AcceleratorHandle table(::CreateAcceleratorTableW(keys, 2));
  if (!table) throw std::runtime_error("Cannot create the form's keys");
  return table;
}

}  // namespace

TForm1::TForm1(std::string dataFile) : copyKeys_(CopyKeys()), clicks_(std::move(dataFile)) {
  RegisterFormClass(&TForm1::Procedure);
  RECT frame{0, 0, kClientSize.cx, kClientSize.cy};
  ::AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
  window_ = ::CreateWindowExW(0, kClassName, L"Form1", kStyle, kPosition.x, kPosition.y,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                              ::GetModuleHandleW(nullptr), this);
  if (createFailure_) std::rethrow_exception(createFailure_);
  if (!window_) throw std::runtime_error("Cannot create the form");
}

TForm1::~TForm1() {
  if (window_) ::DestroyWindow(window_);
}

void TForm1::Show(int showCommand) {
  ::ShowWindow(window_, showCommand);
  ::UpdateWindow(window_);
}

bool TForm1::PreTranslate(MSG& message) {
  return ::TranslateAcceleratorW(window_, copyKeys_.get(), &message) ||
         ::IsDialogMessageW(window_, &message);
}

void TForm1::CreateControls() {
  font_ = GothicFont();
  for (std::size_t i = 0; i < kButtons.size(); ++i) {
    const ButtonDesign& design = kButtons[i];
    buttons_[i] = ::CreateWindowExW(0, L"BUTTON", design.caption,
                                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY,
                                    design.bounds.left, design.bounds.top, design.bounds.right,
                                    design.bounds.bottom, window_,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(design.id)),
                                    ::GetModuleHandleW(nullptr), nullptr);
    if (!buttons_[i]) throw std::runtime_error("Cannot create a button");
    ::SendMessageW(buttons_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  }
  Label1 = std::make_unique<TLabel>(window_, 16, 80, font_.get(), L"Label1");
  Label2 = std::make_unique<TLabel>(window_, 16, 136, font_.get(), L"Label2");
  Label3 = std::make_unique<TLabel>(window_, 168, 80, font_.get(), L"Label3");
  Label4 = std::make_unique<TLabel>(window_, 168, 136, font_.get(), L"Label4");
  timeTips_ = std::make_unique<TimeTips>(window_);
  timeTips_->Add(Label1->Handle());
  timeTips_->Add(Label2->Handle());
  focused_ = buttons_[0];
}

// The focused button is the default one, drawn so and clicked by Enter, as
// the original's buttons behave.
void TForm1::ButtonCommand(int id, int notification, HWND button) {
  switch (notification) {
    case BN_SETFOCUS:
      focused_ = button;
      ::SendMessageW(button, BM_SETSTYLE, BS_DEFPUSHBUTTON | BS_NOTIFY, TRUE);
      return;
    case BN_KILLFOCUS:
      ::SendMessageW(button, BM_SETSTYLE, BS_PUSHBUTTON | BS_NOTIFY, TRUE);
      return;
    case BN_CLICKED:
      if (id == 1) return Button1Click(button);
      if (id == 2) return Button2Click(button);
      if (id == 3) return Button3Click(button);
  }
}

void TForm1::Button1Click(HWND) {
  RunReported(window_, [this] {
    WaitCursor cursor;
    const session::Run& run = clicks_.Make(cursor, UserNumbers().group);
    if (run.failure) ShowFailure(window_, *run.failure);
  });
}

void TForm1::Button2Click(HWND) { ReadClick(session::Action::Stream, *Label1, *Label3); }

void TForm1::Button3Click(HWND) { ReadClick(session::Action::Record, *Label2, *Label4); }

// The time label's tooltip holds the run's time in microseconds, even when
// the run's failure goes to the error report; a run without figures clears it.
void TForm1::ReadClick(session::Action action, TLabel& time, TLabel& heap) {
  RunReported(window_, [&] {
    const report::Numbers numbers = UserNumbers();
    WaitCursor cursor;
    const std::optional<session::Run> run = clicks_.Read(action, cursor, time, heap, numbers.group);
    if (!run) return;
    timeTips_->Set(time.Handle(),
                   run->elapsedNs
                       ? report::Microseconds(static_cast<double>(*run->elapsedNs), numbers)
                       : std::string());
    if (run->failure && run->failure->reported) ShowFailure(window_, *run->failure);
  });
}

void TForm1::CopyReport() {
  RunReported(window_, [this] {
    if (clicks_.Runs().empty()) return;
    CopyToClipboard(window_, report::TextReport(clicks_.Runs(), UserNumbers()));
  });
}

LRESULT CALLBACK TForm1::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TForm1*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!form) return ::DefWindowProcW(window, message, wParam, lParam);
  return form->Dispatch(message, wParam, lParam);
}

LRESULT TForm1::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      try {
        CreateControls();
        return 0;
      } catch (...) {
        createFailure_ = std::current_exception();
        return -1;  // CreateWindowExW fails, and the constructor raises this
      }
    case WM_COMMAND:
      if (LOWORD(wParam) == kCopyCommand && lParam == 0) {
        CopyReport();
        return 0;
      }
      ButtonCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && focused_) ::SetFocus(focused_);
      return 0;
    case WM_NCDESTROY:
      ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      window_ = nullptr;
      break;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
  }
  return ::DefWindowProcW(window_, message, wParam, lParam);
}
