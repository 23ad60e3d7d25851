/*
 * Keeps the table of run orders, from which the header's templates can make names, help and
 * errors, and the "or" joining they share.
 */
#include "Choices.h"

#include "Lists.h"

namespace cli {
namespace {

// Interleaved stays first: ChoiceNamed falls back to a table's front entry for a name it lacks.
constexpr std::array kOrders = {
    OrderInfo{session::Order::Interleaved, "interleaved",
              "interleaved (default: rounds, the order turning from one to the next)"},
    OrderInfo{session::Order::Grouped, "grouped",
              "grouped (all runs of one action, then the next)"},
};

}  // namespace

std::span<const OrderInfo> Orders() { return kOrders; }

std::string Listed(const std::vector<std::string>& texts) { return words::Listed(texts, "or"); }

}  // namespace cli
