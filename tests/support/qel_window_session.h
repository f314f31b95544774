// One run of the built program with its window on the test's X server, driven as a user drives
// it: keys and the pointer through XTest (tests/support/program_window.h), every step waiting
// until the program has handled it.
#pragma once

#include "tests/support/app_test_support.h"
#include "tests/support/program_window.h"
#include "tests/support/subprocess.h"
#include "tests/support/wait_state.h"
#include "tests/support/xwd_image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace qel::test {

// One run of the program with its window. Keys and the pointer go through XTest to the window,
// which has the focus; each step waits until the program has handled it and waits for input
// again (tests/support/program_window.h), so steps never race the program. At the end the
// program's standard error and the test's X connection must hold no X error (and no sanitizer
// report).
class QelWindowSession {
public:
    static constexpr int kExitSeconds = ProgramWindow::kStepTimeoutMs / 1000;

    // The program's standard error goes to errorFile when one is named, else to a log of the run.
    QelWindowSession(const QelRun& qel, const std::vector<std::string>& args, const std::string& errorFile = {})
        : m_errorFile(errorFile.empty() ? nextLogName(qel) : errorFile), m_program(qel.command(args), {}, m_errorFile) {
        programWindowErrors().clear();
        if (!m_x.connected()) {
            ADD_FAILURE() << "no connection to the test's X server, or it has no XTest";
            return;
        }
        const ProgramWindow::Outcome shown = m_x.waitForWindow(m_program.pid(), alive());
        if (shown == ProgramWindow::Outcome::TimedOut)
            ADD_FAILURE() << "the program's window did not appear, or the program never waited for input";
        m_hasWindow = shown == ProgramWindow::Outcome::Idle;
    }
    ~QelWindowSession() {
        m_program.stop();
        std::ifstream in(m_errorFile);
        const std::string errors((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const char* sign : {"X Error", "Sanitizer", "runtime error:"})
            EXPECT_EQ(errors.find(sign), std::string::npos) << "the program said: " << errors.substr(0, 4000);
        for (const std::string& error : programWindowErrors())
            ADD_FAILURE() << "the test's X connection had an error: " << error;
    }

    bool hasWindow() const { return m_hasWindow; }
    BackgroundProgram& program() { return m_program; }

    void type(const std::string& text) {
        EXPECT_TRUE(m_x.typeText(text)) << "no key for a character of " << text;
        step("typing \"" + text + "\"");
    }
    // Each key is a step: it may open a dialog that must be there before the next key.
    void keys(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            EXPECT_TRUE(m_x.pressKey(name)) << "no key " << name;
            if (step("the key " + name) == ProgramWindow::Outcome::Ended)
                return;
        }
    }
    // A key whose work does not end by itself (it waits for an outside program): pressed without
    // waiting for the program to be idle again.
    void pressWithoutWaiting(const std::string& name) { EXPECT_TRUE(m_x.pressKey(name)) << "no key " << name; }
    // Keys that reach the program together, before it has handled the first of them (typed while
    // it was busy): what follows the first key finds the others already waiting. Not waited for.
    void pressTogether(const std::vector<std::string>& names) {
        EXPECT_TRUE(m_x.pressKeysTogether(names)) << "a key of the list is no key";
    }
    // Waits until the program has finished what it was doing and waits for input again: a file
    // it writes in the background (an auto-save copy) is then written along with its bookkeeping.
    void waitIdle() { step("waiting for the program to be idle"); }
    // The window's pixels as the X server holds them.
    PixelImage capture() {
        ProgramResult dump = runProgram({"xwd", "-silent", "-id", m_x.windowId()});
        return readXwd(dump.output);
    }
    // A press and release of a mouse button at a window position.
    void click(int button, int x, int y) {
        m_x.movePointer(x, y);
        step("moving the pointer");
        m_x.setButton(button, true);
        step("pressing button " + std::to_string(button));
        m_x.setButton(button, false);
        step("releasing button " + std::to_string(button));
    }
    // A button-1 press at one window position dragged to another and released there.
    void drag(int x1, int y1, int x2, int y2) {
        m_x.movePointer(x1, y1);
        step("moving the pointer");
        m_x.setButton(1, true);
        step("pressing button 1");
        m_x.movePointer(x2, y2);
        step("dragging");
        m_x.setButton(1, false);
        step("releasing button 1");
    }
    bool waitForExit() {
        return waitUntil([this] { return !m_program.running(); }, kExitSeconds);
    }
    // Alt+S saves the document under its name, then Alt+X; true when the program ended.
    bool saveAndQuit() {
        keys({"alt+s", "alt+x"});
        return waitForExit();
    }
    // Lets go of the X server, for a test that takes it away.
    void disconnect() { m_x.disconnect(); }

private:
    std::function<bool()> alive() {
        return [this] { return m_program.running(); };
    }
    ProgramWindow::Outcome step(const std::string& what) {
        const ProgramWindow::Outcome outcome = m_x.waitIdle(alive());
        if (outcome == ProgramWindow::Outcome::TimedOut)
            ADD_FAILURE() << "the program was still busy " << ProgramWindow::kStepTimeoutMs / 1000 << " s after "
                          << what;
        return outcome;
    }
    static std::string nextLogName(const QelRun& qel) {
        static int runs = 0;
        return qel.rootDir() + "/stderr-" + std::to_string(++runs) + ".txt";
    }

    std::string m_errorFile;
    ProgramWindow m_x;
    BackgroundProgram m_program;
    bool m_hasWindow = false;
};

} // namespace qel::test
