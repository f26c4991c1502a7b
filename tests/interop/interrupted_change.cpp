// abonix_interrupted_change: makes one change of a table through the store
// and kills itself (SIGKILL) just before the given step of it, where a
// step is each time the file layer takes or gives up a lock, writes or cuts
// the file; step 0 runs the change through and prints how many steps it
// took. crash.py kills a change at every step and reads what is left.
//
//   abonix_interrupted_change STEP TABLE append TEL FIO UL DOM KV
//   abonix_interrupted_change STEP TABLE update N TEL FIO UL DOM KV
//   abonix_interrupted_change STEP TABLE delete N
//
// Values are UTF-8, as abonix-cli takes them.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "file/file_faults.h"
#include "store/base.h"
#include "text/cp1251.h"
#include "text/dos_win.h"

namespace {

using store::TBase;
using store::TBaseRec;

[[noreturn]] void Usage() {
    std::fprintf(stderr, "usage: abonix_interrupted_change STEP TABLE append|update N|delete N [TEL FIO UL DOM KV]\n");
    std::exit(2);
}

std::string Dos(const std::string& utf8) {
    const auto win = text::Utf8ToCp1251(utf8);
    if (!win) Usage();
    return WinToDos(*win);
}

TBaseRec Values(const std::vector<std::string>& args, std::size_t first) {
    if (args.size() != first + 5) Usage();
    return {Dos(args[first]),     Dos(args[first + 1]), Dos(args[first + 2]),
            Dos(args[first + 3]), Dos(args[first + 4]), 0};
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 3) Usage();
    const long killAt = std::atol(args[0].c_str());
    long steps = 0;
    platform::SetFileFaultHook([&](platform::FileStep step, std::size_t) {
        if (step != platform::FileStep::Close && ++steps == killAt) std::raise(SIGKILL);
        return platform::FileFault{};
    });

    TBase base;
    base.SetFileName(args[1]);
    if (base.Open() != store::stDone) {
        std::fprintf(stderr, "the table does not open\n");
        return 3;
    }
    const std::string& op = args[2];
    if (op == "append") {
        base.AppendRec(Values(args, 3));
    } else if (op == "update" && args.size() > 3) {
        TBaseRec rec = Values(args, 4);
        rec.RecNo = std::atoi(args[3].c_str());
        base.UpdateRec(rec);
    } else if (op == "delete" && args.size() == 4) {
        base.DeleteRec(std::atoi(args[3].c_str()));
    } else {
        Usage();
    }
    std::printf("%ld\n", steps);
    return base.Close() == store::stDone ? 0 : 4;
}
