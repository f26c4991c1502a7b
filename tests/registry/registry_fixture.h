// A registry of its own for every test: on Windows a fresh key below
// HKEY_CURRENT_USER\Software that the test removes at its end, elsewhere a
// registry file in a temporary folder named by XDG_CONFIG_HOME. Tests name
// keys by their path from that root, beginning with a backslash.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "registry/internal/reg_unicode.h"
#include "registry/registry.h"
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

// Text as regedit's exports hold it: UTF-16LE after a byte-order mark.
inline std::string Utf16LeWithBom(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// The UTF-8 text of such bytes; a failure when they are not that.
inline std::string FromUtf16LeWithBom(const std::string& bytes) {
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << "no UTF-16LE byte-order mark";
    EXPECT_EQ(bytes.size() % 2, 0u);
    std::u16string units;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                       (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    std::string text;
    EXPECT_TRUE(platform::reg::Utf16ToUtf8(units, text));
    return text;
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
