#include <exception>
#include <ostream>

#include "cli/cli.h"
#include "cli/std_streams.h"

int main(int argc, char** argv) {
    cli::StdStreamBuf outBuf(cli::StdStreamBuf::kOut);
    cli::StdStreamBuf errBuf(cli::StdStreamBuf::kErr);
    std::ostream out(&outBuf);
    std::ostream err(&errBuf);
    out.exceptions(std::ios::badbit);  // a failed write reaches the command's error report
    int status = cli::Run(cli::ProgramArgs(argc, argv), out, err);
    try {
        outBuf.Flush();
    } catch (const std::exception& e) {
        err << "abonix-cli: " << e.what() << "\n";
        status = cli::kFailed;
    }
    return status;
}
