#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// What a reader of a run's figures needs to know of the machine that made
// them, to judge whether two runs can be set side by side. A fact the system
// does not give is absent, never guessed, and never a failure.
namespace rtl {

struct MachineFacts {
  std::optional<std::string> host;
  std::optional<std::string> system;        // "Linux", "Windows"
  std::optional<std::string> kernel;        // its release: "6.1.0-18-amd64", "10.0.19045"
  std::optional<std::string> architecture;  // "x86_64", "aarch64"
  std::optional<std::string> cpuModel;
  std::optional<std::int64_t> cpus;         // online logical processors
  std::optional<std::int64_t> memoryBytes;  // physical memory
  std::optional<std::int64_t> pageSize;
  // Of the folder the data file is in: the file system's type ("ext4",
  // "NTFS") and the device it is on ("/dev/nvme0n1p2", "C:\").
  std::optional<std::string> fileSystem;
  std::optional<std::string> device;
};

// The facts of this machine, the file system's of Folder.
MachineFacts GatherMachineFacts(const std::string& folder);

// Time in UTC as ISO 8601, to the second: "2026-12-18T10:54:17Z".
std::string UtcTimeText(std::chrono::system_clock::time_point time);

}  // namespace rtl
