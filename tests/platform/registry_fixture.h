// A registry of its own for every test: on Windows a fresh key below
// HKEY_CURRENT_USER\Software that the test removes at its end, elsewhere a
// registry file in a temporary folder named by XDG_CONFIG_HOME. Tests name
// keys by their path from that root, beginning with a backslash.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "platform/registry.h"
#include "testkit/temp_dir.h"

namespace regtest {

// Text with Windows line ends, as regedit writes its exports.
inline std::string Crlf(const std::string& lf) {
    std::string out;
    for (char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Names the cases of a table by their `title`.
struct TitleOf {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.title;
    }
};

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        root_ = "\\Software\\Abonix tests\\" + std::to_string(std::random_device{}());
#else
        ::setenv("XDG_CONFIG_HOME", config_.Path().c_str(), 1);
#endif
    }

    void TearDown() override {
#ifdef _WIN32
        platform::Registry().DeleteKey(root_);
#endif
    }

    // The absolute path of `path` in this test's registry.
    std::string At(const std::string& path) const { return root_ + path; }

    std::string ConfigFolder() const { return config_.Path(); }
    std::string FilePath() const { return config_.Path() + "/abonix/registry.reg"; }

private:
    testkit::TempDir config_;
    std::string root_;
};

}  // namespace regtest
