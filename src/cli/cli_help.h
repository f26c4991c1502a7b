// What abonix-cli says about itself: its version.
#pragma once

namespace cli {

#ifndef ABONIX_VERSION
#define ABONIX_VERSION "0"
#endif
inline constexpr const char* kVersion = ABONIX_VERSION;

}  // namespace cli
