// The error every failed registry operation raises. Its message is Russian
// and names the value or key concerned, so that the window can show it as is.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

class RegistryError : public std::runtime_error {
public:
    explicit RegistryError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace platform
