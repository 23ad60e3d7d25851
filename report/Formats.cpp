/*
 * Holds the table of output formats and looks rows up in it, by name for the command line and by
 * value to make a writer. It also builds the model line of an action that has no model, which the
 * CSV and JSON writers share.
 */
#include "Formats.h"

#include <algorithm>
#include <array>

namespace report {
namespace {

constexpr std::array kFormats = {
    FormatInfo{Format::Text, "text", "text (default)", "text (default)", MakeText},
    FormatInfo{Format::Json, "json",
               "json (a JSON object a line: the context, one a run, then a summary per repeated "
               "read action and the comparison)",
               "json (a JSON object a comparison)", MakeJson},
    FormatInfo{Format::Csv, "csv",
               "csv (one table: a header, then a row for the context and a row a run, summary and "
               "comparison)",
               "csv (one table: a header, then a row a comparison)", MakeCsv},
};

}  // namespace

std::span<const FormatInfo> Formats() { return kFormats; }

std::vector<Cell> NoModelCells(session::Action action,
                               const std::optional<session::WholeFile>& whole, std::string text) {
  // A model of zeros brings the usual list of cells. The figures and sizes are then set to null,
  // since a zero would read as a measurement; the other cells keep their values.
  std::vector<Cell> cells = ModelCells(session::MethodModel{action, {}, 0, 0}, whole);
  for (Cell& cell : cells) {
    switch (cell.column) {
      case kFixedUs:
      case kFixedCiLow:
      case kFixedCiHigh:
      case kPerMibUs:
      case kPerMibCiLow:
      case kPerMibCiHigh:
      case kSizes:
      case kLeastTailSize:
      case kMostTailSize:
        cell.value = Value();
        break;
      default:
        break;
    }
  }
  // The text goes just before the last cell, so the list must not be empty.
  cells.insert(cells.end() - 1, Cell{kText, std::move(text)});
  return cells;
}

std::optional<Format> FormatNamed(std::string_view name) {
  // Names match exactly, case included: "json" is found and "JSON" gives nullopt.
  const auto* info = std::find_if(kFormats.begin(), kFormats.end(),
                                  [&](const FormatInfo& f) { return f.name == name; });
  if (info == kFormats.end()) return std::nullopt;
  return info->format;
}

std::unique_ptr<LineFormat> MakeFormat(Format format, const Numbers& numbers) {
  for (const FormatInfo& info : kFormats)
    if (info.format == format) return info.make(numbers);
  return MakeText(numbers);
}

}  // namespace report
