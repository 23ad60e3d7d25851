#pragma once

#include <windows.h>

#include <array>
#include <exception>
#include <memory>
#include <string>

#include "Clicks.h"
#include "Gdi.h"
#include "Label.h"
#include "TimeTips.h"

// The main window, in the Win32 API: three buttons and their result labels,
// laid out as designed.
class TForm1 {
 public:
  // dataFile: the data file to write and read instead of the one beside the
  // executable, when not empty.
  explicit TForm1(std::string dataFile = {});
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
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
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
  std::unique_ptr<TimeTips> timeTips_;
  AcceleratorHandle copyKeys_;
  session::Clicks clicks_;
  HWND focused_ = nullptr;            // the button to give the focus back to
  std::exception_ptr createFailure_;  // what made WM_CREATE fail
};
