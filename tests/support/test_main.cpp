// The main function of every test binary: GoogleTest with a listener that resets the whole
// program state, and the test support's own, around every test, so that no test sees what
// another left behind, whatever order the tests run in.
#include "tests/support/state_reset.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

// Runs before each test's fixture is made and after it is gone.
class StateReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { resetAllState(); }
    void OnTestEnd(const ::testing::TestInfo&) override { resetAllState(); }
};

} // namespace
} // namespace qel::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new qel::test::StateReset);
    return RUN_ALL_TESTS();
}
