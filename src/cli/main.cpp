#include <iostream>

#include "cli/cli.h"

int main(int argc, char** argv) {
    return cli::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
