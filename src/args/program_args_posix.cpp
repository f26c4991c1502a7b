#include "args/program_args.h"

namespace platform {

// The system's bytes as they are: file names in the locale's encoding.
std::vector<std::string> ProgramArgs(int argc, char** argv) { return {argv + (argc > 0 ? 1 : 0), argv + argc}; }

}  // namespace platform
