// The whole program state and the test support's own back to where loading left them. The main
// function of the test binaries runs it around every test; a fixture that starts over within a
// test runs it too.
#pragma once

namespace qel::test {

void resetAllState();

} // namespace qel::test
