#pragma once

// The line stderr gets for the signal that stopped the runs: "interrupted",
// "terminated", "hung up", or "stopped" for any other.
namespace words {

const char* StopWords(int signal);

}  // namespace words
