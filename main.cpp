// Entry point of qel: the whole run lives in core/start_up.
#include "app/start_up.h"

int main(int argc, char** argv) {
    return qel::runProgram(argc, argv);
}
