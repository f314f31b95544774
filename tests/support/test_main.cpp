// The main function of every test binary: GoogleTest with a listener that resets the whole
// program state, and the test support's own, around every test, so that no test sees what
// another left behind, whatever order the tests run in. That includes the working directory,
// which the program changes as it opens documents: every test starts where the binary started.
#include "tests/support/state_reset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace qel::test {
namespace {

// Runs before each test's fixture is made and after it is gone.
class StateReset : public ::testing::EmptyTestEventListener {
public:
    StateReset() : m_startDir(std::filesystem::current_path()) {}

private:
    void OnTestStart(const ::testing::TestInfo&) override { reset(); }
    void OnTestEnd(const ::testing::TestInfo&) override { reset(); }
    void reset() {
        resetAllState();
        std::error_code ignored;
        std::filesystem::current_path(m_startDir, ignored);
    }

    std::filesystem::path m_startDir;
};

} // namespace
} // namespace qel::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new qel::test::StateReset);
    return RUN_ALL_TESTS();
}
