#pragma once

#include <optional>
#include <string>
#include <string_view>

// The texts of the system's own files that Machine.cpp reads, parsed apart so
// that tests can feed them any text.
namespace rtl {

struct Mount {
  std::string type;    // "ext4"
  std::string source;  // "/dev/sda1", "tmpfs"
};

// The mount of the device Major:Minor in the text of /proc/self/mountinfo.
std::optional<Mount> MountOfDevice(std::string_view mountinfo, unsigned major, unsigned minor);

// The first processor's model in the text of /proc/cpuinfo.
std::optional<std::string> CpuModelOf(std::string_view cpuinfo);

}  // namespace rtl
