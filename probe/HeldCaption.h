#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "Probe.h"

namespace probe {

// A caption kept as a window's label keeps its text: UTF-16 characters in a
// block of the heap behind a small header, however short the text. The heap
// figure, taken after the time text is set, counts it as it counts a label's,
// where a short std::string would need no heap at all.
class HeldCaption final : public Caption {
 public:
  void SetText(std::string_view text) override;
  std::string Text() const override;

 private:
  std::unique_ptr<char[]> block_;
  std::size_t length_ = 0;  // UTF-16 units
};

}  // namespace probe
