#include "Names.h"

#include <algorithm>
#include <string_view>

#include "Escape.h"
#include "SavedRuns.h"

namespace saved {
namespace {

// A path's parts, the file's name last; "." parts and doubled slashes say nothing.
std::vector<std::string_view> Parts(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") parts.push_back(part);
    path = slash == path.npos ? std::string_view() : path.substr(slash + 1);
  }
  return parts;
}

// The last Count parts of Parts, or all of them when there are fewer.
std::vector<std::string_view> Last(const std::vector<std::string_view>& parts, std::size_t count) {
  return {parts.end() - static_cast<std::ptrdiff_t>(std::min(count, parts.size())), parts.end()};
}

std::string Joined(const std::vector<std::string_view>& parts) {
  std::string text;
  for (const std::string_view part : parts) text += (text.empty() ? "" : "/") + std::string(part);
  return text;
}

// Standard input, or a descriptor the shell opened for <(...): its number
// tells nothing of what was read.
bool Anonymous(std::string_view path) {
  if (path == "-" || path.starts_with("/dev/fd/")) return true;
  if (!path.starts_with("/proc/")) return false;
  const std::vector<std::string_view> parts = Parts(path);
  return parts.size() == 4 && parts[2] == "fd";
}

}  // namespace

std::vector<std::string> DistinctNames(const std::vector<std::string>& paths) {
  std::vector<std::vector<std::string_view>> parts;
  for (const std::string& path : paths) parts.push_back(Parts(path));
  std::vector<std::string> names;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (paths[i] == "-") {
      names.push_back(InputName(paths[i]));
      continue;
    }
    std::size_t count = 1;
    const auto clashes = [&] {
      for (std::size_t j = 0; j < paths.size(); ++j)
        if (j != i && Last(parts[j], count) == Last(parts[i], count)) return true;
      return false;
    };
    while (count < parts[i].size() && clashes()) ++count;
    // Paths that no end tells apart (the same file twice) are shown whole.
    names.push_back(report::ShownText(clashes() ? paths[i] : Joined(Last(parts[i], count))));
  }
  return names;
}

std::vector<std::string> SetNames(const std::vector<std::string>& paths,
                                  const std::vector<std::optional<std::string>>& hosts,
                                  const std::vector<std::string>& labels) {
  std::vector<std::string> names = DistinctNames(paths);
  std::vector<std::string> byHost(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i)
    if (i < hosts.size() && hosts[i] && !hosts[i]->empty() && Anonymous(paths[i]))
      byHost[i] = report::ShownText(*hosts[i]);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i < labels.size()) {
      names[i] = labels[i];
    } else if (!byHost[i].empty()) {
      const bool shared = std::count(byHost.begin(), byHost.end(), byHost[i]) > 1;
      names[i] = shared ? byHost[i] + " (" + names[i] + ")" : byHost[i];
    }
  }
  return names;
}

}  // namespace saved
