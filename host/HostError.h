#pragma once
// A failure that ends a command with one line on stderr and exit code 2.

#include <stdexcept>
#include <string>

struct HostError : std::runtime_error
{
  explicit HostError(const std::string& message) : std::runtime_error(message) {}
};

// Exit code of a command that failed on bad input.
constexpr int kExitBadInput = 2;
