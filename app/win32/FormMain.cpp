#include "FormMain.h"

#include <windows.h>

#include <exception>
#include <utility>

#include "Application.h"
#include "ErrorReport.h"
#include "Unit1.h"

namespace {

// The message loop: the dialog manager gives the form the keyboard of a
// dialog (Tab and Shift+Tab between the buttons, Enter and Space on the
// focused one).
int RunMessageLoop(TForm1& form) {
  MSG message;
  for (;;) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(message.wParam);
    if (got < 0) return 1;
    if (form.PreTranslate(message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

}  // namespace

int RunForm(std::string dataFile, int showCommand) {
  try {
    TApplication application;
    TForm1 form(std::move(dataFile), application.Handle());
    form.Show(showCommand);
    application.ShowFor(form.Handle());
    return RunMessageLoop(form);
  } catch (...) {
    ShowCaught(nullptr);
    return 1;
  }
}
