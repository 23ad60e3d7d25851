#pragma once

#include <windows.h>

#include <array>
#include <exception>
#include <memory>
#include <string>

#include "Clicks.h"
#include "Gdi.h"
#include "Label.h"
#include "Tooltips.h"

// The main window, in the Win32 API: three buttons and their result labels,
// laid out as designed.
class TForm1 {
 public:
  // dataFile: the data file to write and read instead of the one beside the
  // executable, when not empty. Owner: the window whose taskbar button
  // stands for the form (none in tests).
  explicit TForm1(std::string dataFile = {}, HWND owner = nullptr);
  ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  HWND Handle() const noexcept { return window_; }
  void Show(int showCommand);
  // Gives Message to the form's keyboard handling (the copy keys, then Tab
  // and Enter between the buttons); true when it was handled there.
  bool PreTranslate(MSG& message);

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // One message to the handler below that takes it.
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnCreate();
  void OnCommand(int id, int notification, HWND control);
  LRESULT DefaultButtonId() const;
  void SetDefaultButton(int id);
  bool MinimizeApplication(WPARAM command);
  void OnActivate(WORD state);
  void Detach();
  void CreateControls();
  // Places the controls, sizes the client area and makes the font for Dpi.
  void Scale(UINT dpi);
  // The size of the whole window for the designed client area at Dpi, in a
  // frame drawn at FrameDpi.
  SIZE FrameAt(UINT dpi, UINT frameDpi) const;
  void DpiChanged(UINT dpi, const RECT& suggested);
  void ButtonCommand(int id, int notification, HWND button);

  // Writes the 50-mebibyte data file beside the executable.
  void Button1Click(HWND Sender);
  // Reads the data file's last mebibyte through a file stream.
  void Button2Click(HWND Sender);
  // Reads the data file's last mebibyte through a record file.
  void Button3Click(HWND Sender);

  // Reads by Action's method, showing the figures in Time and Heap.
  void ReadClick(session::Action action, TLabel& time, TLabel& heap);
  // Puts the runs made in this window on the clipboard as a text report:
  // every click that made a run, in order, a failed one with its cause.
  void CopyReport();

  HWND window_ = nullptr;
  FontHandle font_;
  std::array<HWND, 3> buttons_{};
  std::unique_ptr<TLabel> Label1, Label2, Label3, Label4;
  std::unique_ptr<Tooltips> tooltips_;
  AcceleratorHandle copyKeys_;
  session::Clicks clicks_;
  UINT dpi_ = 96;                     // of the monitor the form is on
  HWND focused_ = nullptr;            // the button to give the focus back to
  std::exception_ptr createFailure_;  // what made WM_CREATE fail
};
