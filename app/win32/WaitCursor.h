#pragma once

#include <windows.h>

#include "Clicks.h"

// The hourglass while a click works. The session sets it back however the
// work ends.
class WaitCursor final : public session::Cursor {
 public:
  void Busy() override { previous_ = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT)); }
  void Default() override { ::SetCursor(previous_); }

 private:
  HCURSOR previous_ = nullptr;
};
