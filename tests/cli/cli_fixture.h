// What the command line suites share: running abonix-cli in the process,
// code page 866 text from UTF-8, and a small table in a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "testkit/dbf_writer.h"
#include "testkit/temp_dir.h"
#include "text/cp1251.h"
#include "text/dos_win.h"

namespace clitest {

inline std::string Dos(const std::string& utf8) { return WinToDos(text::Utf8ToCp1251(utf8).value()); }

struct Result {
    int status;
    std::string out;
    std::string err;
};

inline Result RunCli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = cli::Run(args, out, err);
    return {status, out.str(), err.str()};
}

inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A row of the five fields given in UTF-8.
inline testkit::DbfRow Row(const std::string& tel, const std::string& fio, const std::string& ul,
                           const std::string& dom, const std::string& kv, char flag = ' ') {
    return {{Dos(tel), Dos(fio), Dos(ul), Dos(dom), Dos(kv)}, flag};
}

class CliTableTest : public ::testing::Test {
protected:
    std::string Bytes(const std::string& path) const { return testkit::ReadFileBytes(path); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = dir_.File(name);
        testkit::WriteFileBytes(path, bytes);
        return path;
    }

    testkit::TempDir dir_;
};

}  // namespace clitest
