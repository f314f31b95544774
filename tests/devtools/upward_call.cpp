// A call that reaches up from a low floor through a bare declaration, which no include check can
// see: the link check of the floor it is planted on must fail on it.
namespace qel {
void mainLoop();
}

void callTheEditorFromBelow() {
    qel::mainLoop();
}
