#pragma once

#include <optional>
#include <string>
#include <vector>

// What compare and plot call each input.
namespace saved {

// The shortest ends of the paths that tell them apart ("before/runs.json"
// and "after/runs.json", "a.json" alone), "standard input" for "-".
std::vector<std::string> DistinctNames(const std::vector<std::string>& paths);

// The names of run sets: Labels first, in order, for as many inputs as they
// name; for the rest, DistinctNames, save that an input whose path is none
// of the user's (standard input, or a shell's pipe such as /dev/fd/63) is
// called by the host its output says it ran on, where it says so, and by
// the host and the path's name where two such hosts are the same.
std::vector<std::string> SetNames(const std::vector<std::string>& paths,
                                  const std::vector<std::optional<std::string>>& hosts,
                                  const std::vector<std::string>& labels);

}  // namespace saved
