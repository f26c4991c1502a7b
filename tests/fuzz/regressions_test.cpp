// Every input under regressions/ once made the store fail; each must now
// run through the table harness without a fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "table_harness.h"
#include "testkit/temp_dir.h"

namespace {

// Directory order is unspecified, so the names are sorted to give the tests the same order and
// numbering on each run.
std::vector<std::string> RegressionInputs() {
    std::vector<std::string> names;
    // Only plain files directly in the directory count; subdirectories and dot files are skipped.
    for (const auto& entry : std::filesystem::directory_iterator(ABONIX_FUZZ_REGRESSIONS))
        if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class FuzzRegression : public testing::TestWithParam<std::string> {};

TEST_P(FuzzRegression, RunsWithoutFault) {
    const std::string bytes = testkit::ReadFileBytes(std::string(ABONIX_FUZZ_REGRESSIONS) + "/" + GetParam());
    testkit::TempDir dir;
    fuzz::RunTableHarness(bytes, dir.File("input.dbf"));
}

// gtest accepts only letters, digits and underscores here and needs distinct names: "a-b.dbf"
// becomes "a_b_dbf", and so would "a_b.dbf".
std::string TestName(const testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzRegression, testing::ValuesIn(RegressionInputs()), TestName);
// With no inputs the suite has no instances, which gtest would otherwise report as a failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FuzzRegression);

}  // namespace
