#include "Unit1.h"

#include <string_view>

#include "DataFileName.h"
#include "Desktop.h"
#include "Dpi.h"
#include "ErrorReport.h"
#include "Failure.h"
#include "OSError.h"
#include "TextReport.h"
#include "WaitCursor.h"
#include "Wide.h"
#include "WindowClass.h"

namespace {

constexpr wchar_t kClassName[] = L"TForm1";
constexpr POINT kPosition{192, 107};
constexpr SIZE kClientSize{286, 164};
// A fixed single border with the system menu and both boxes.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
// The command the copy keys send; the buttons have ids 1 to 3.
constexpr WORD kCopyCommand = 100;
#ifndef WM_DPICHANGED
constexpr UINT WM_DPICHANGED = 0x02E0;
#endif
#ifndef WM_GETDPISCALEDSIZE
constexpr UINT WM_GETDPISCALEDSIZE = 0x02E4;
#endif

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

// Label1 to Label4.
constexpr std::array<POINT, 4> kLabels = {{{16, 80}, {16, 136}, {168, 80}, {168, 136}}};

// The designed face, 13 pixels high at 96 DPI, in the Shift-JIS character
// set; where it is missing the system's font substitution picks the stand-in.
FontHandle GothicFont(UINT dpi) {
  LOGFONTW font{};
  font.lfHeight = -dpi::Scaled(13, dpi);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = SHIFTJIS_CHARSET;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  ::lstrcpynW(font.lfFaceName, L"ＭＳ ゴシック", LF_FACESIZE);
  FontHandle handle(::CreateFontIndirectW(&font));
  if (!handle) rtl::RaiseLastOSError("Cannot create the form's font");
  return handle;
}

// Ctrl+C and Ctrl+Insert, the copy keys of the platform.
AcceleratorHandle CopyKeys() {
  ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'C', kCopyCommand},
                  {FVIRTKEY | FCONTROL, VK_INSERT, kCopyCommand}};
  AcceleratorHandle table(::CreateAcceleratorTableW(keys, 2));
  if (!table) rtl::RaiseLastOSError("Cannot create the form's keys");
  return table;
}

// What the buttons' tooltips name: the file they write and read.
std::string DataFileNamed(const session::Clicks& clicks) {
  return words::DataFileOrNone([&] { return clicks.DataFile(); });
}

}  // namespace

// The form is made where the designed position falls at the primary
// monitor's DPI; WM_CREATE then lays it out at the DPI of the monitor that
// position is on.
TForm1::TForm1(std::string dataFile, HWND owner)
    : copyKeys_(CopyKeys()), clicks_(std::move(dataFile)), dpi_(dpi::System()) {
  RegisterWindowClass(
      {kClassName, &TForm1::Procedure, true, true, "Cannot register the form's class"});
  const SIZE frame = FrameAt(dpi_, dpi_);
  window_ = ::CreateWindowExW(0, kClassName, L"Form1", kStyle, dpi::Scaled(kPosition.x, dpi_),
                              dpi::Scaled(kPosition.y, dpi_), frame.cx, frame.cy, owner, nullptr,
                              ::GetModuleHandleW(nullptr), this);
  if (createFailure_) std::rethrow_exception(createFailure_);
  if (!window_) rtl::RaiseLastOSError("Cannot create the form");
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
  dpi_ = dpi::OfWindow(window_);
  font_ = GothicFont(dpi_);
  for (std::size_t i = 0; i < kButtons.size(); ++i) {
    const ButtonDesign& design = kButtons[i];
    buttons_[i] =
        ::CreateWindowExW(0, L"BUTTON", design.caption,
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY, 0, 0, 0,
                          0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(design.id)),
                          ::GetModuleHandleW(nullptr), nullptr);
    if (!buttons_[i]) rtl::RaiseLastOSError("Cannot create a button");
  }
  std::array<std::unique_ptr<TLabel>*, 4> labels = {&Label1, &Label2, &Label3, &Label4};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    *labels[i] =
        std::make_unique<TLabel>(window_, 0, 0, font_.get(), L"Label" + std::to_wstring(i + 1));
  }
  Scale(dpi_);
  tooltips_ = std::make_unique<Tooltips>(window_);
  const std::string dataFile = DataFileNamed(clicks_);
  tooltips_->Add(buttons_[0], words::WritesDataFile(dataFile));
  for (HWND button : {buttons_[1], buttons_[2]})
    tooltips_->Add(button, words::ReadsDataFile(dataFile));
  tooltips_->Add(Label1->Handle());
  tooltips_->Add(Label2->Handle());
  focused_ = buttons_[0];
}

// The new font is made before the old one goes, which the controls still
// hold until they are given the new one.
void TForm1::Scale(UINT dpi) {
  dpi_ = dpi;
  FontHandle font = GothicFont(dpi);
  for (std::size_t i = 0; i < kButtons.size(); ++i) {
    const RECT& bounds = kButtons[i].bounds;
    ::SetWindowPos(buttons_[i], nullptr, dpi::Scaled(bounds.left, dpi),
                   dpi::Scaled(bounds.top, dpi), dpi::Scaled(bounds.right, dpi),
                   dpi::Scaled(bounds.bottom, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(buttons_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  }
  const std::array<TLabel*, 4> labels = {Label1.get(), Label2.get(), Label3.get(), Label4.get()};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    labels[i]->Place(dpi::Scaled(kLabels[i].x, dpi), dpi::Scaled(kLabels[i].y, dpi), font.get());
  }
  font_ = std::move(font);
  // The frame as the system draws it now: by WM_DPICHANGED the window has
  // the new DPI already.
  const SIZE frame = FrameAt(dpi, dpi::OfWindow(window_));
  ::SetWindowPos(window_, nullptr, 0, 0, frame.cx, frame.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE TForm1::FrameAt(UINT dpi, UINT frameDpi) const {
  return dpi::FrameFor({dpi::Scaled(kClientSize.cx, dpi), dpi::Scaled(kClientSize.cy, dpi)}, kStyle,
                       frameDpi);
}

// The form takes the place Windows suggests on the new monitor, at the size
// of its own layout there.
void TForm1::DpiChanged(UINT dpi, const RECT& suggested) {
  RunReported(window_, [&] {
    Scale(dpi);
    ::SetWindowPos(window_, nullptr, suggested.left, suggested.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  });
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
    tooltips_->Set(time.Handle(),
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

// WM_CREATE fails, and CreateWindowExW with it, when a control cannot be
// made; the constructor raises what made it fail.
LRESULT TForm1::OnCreate() {
  try {
    CreateControls();
    return 0;
  } catch (...) {
    createFailure_ = std::current_exception();
    return -1;
  }
}

// The copy keys' command comes from no control; the buttons' come with
// their handle.
void TForm1::OnCommand(int id, int notification, HWND control) {
  if (id == kCopyCommand && !control) return CopyReport();
  ButtonCommand(id, notification, control);
}

// The dialog manager (IsDialogMessageW) asks the form which button is the
// default one when Tab moves the focus, and draws that one so and gives it
// Enter: the focused one, as the platform's dialogs do.
LRESULT TForm1::DefaultButtonId() const {
  return focused_ ? MAKELRESULT(::GetDlgCtrlID(focused_), DC_HASDEFID) : 0;
}

void TForm1::SetDefaultButton(int id) {
  if (const HWND button = ::GetDlgItem(window_, id)) focused_ = button;
}

// The form's minimize box minimizes the application, whose taskbar button
// brings it back: an owned window minimized on its own would lie on the
// desktop with no button. False when the system is to handle the command.
bool TForm1::MinimizeApplication(WPARAM command) {
  if ((command & 0xFFF0) != SC_MINIMIZE) return false;
  const HWND owner = ::GetWindow(window_, GW_OWNER);
  if (!owner) return false;
  ::ShowWindow(owner, SW_MINIMIZE);
  return true;
}

void TForm1::OnActivate(WORD state) {
  if (state != WA_INACTIVE && focused_) ::SetFocus(focused_);
}

// The window is going: no later message reaches the form.
void TForm1::Detach() {
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  window_ = nullptr;
}

LRESULT TForm1::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate();
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_DPICHANGED:
      DpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_GETDPISCALEDSIZE:
      *reinterpret_cast<SIZE*>(lParam) =
          FrameAt(static_cast<UINT>(wParam), static_cast<UINT>(wParam));
      return TRUE;
    case DM_GETDEFID:
      return DefaultButtonId();
    case DM_SETDEFID:
      SetDefaultButton(static_cast<int>(wParam));
      return TRUE;
    case WM_SYSCOMMAND:
      if (MinimizeApplication(wParam)) return 0;
      break;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wParam));
      return 0;
    case WM_NCDESTROY: {
      // The window's last message still goes to the system, with its handle.
      const HWND window = window_;
      Detach();
      return ::DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
  }
  return ::DefWindowProcW(window_, message, wParam, lParam);
}
