#include <csignal>
#include <exception>
#include <ostream>

#include "args/program_args.h"
#include "cli/cli.h"
#include "cli/std_streams.h"

int main(int argc, char** argv) {
#ifdef SIGXFSZ
    // A write past the file-size limit then fails with EFBIG instead of
    // killing the program, so that the error is told and a change undone.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    cli::StdStreamBuf outBuf(cli::StdStreamBuf::kOut);
    cli::StdStreamBuf errBuf(cli::StdStreamBuf::kErr);
    std::ostream out(&outBuf);
    std::ostream err(&errBuf);
    out.exceptions(std::ios::badbit);  // a failed write reaches the command's error report
    int status = cli::Run(platform::ProgramArgs(argc, argv), out, err);
    try {
        outBuf.Flush();
    } catch (const std::exception& e) {
        err << "abonix-cli: " << e.what() << "\n";
        status = cli::kFailed;
    }
    return status;
}
