// The program of a floor's link check (qel_floor_link_check in the top CMakeLists.txt): it calls
// nothing, and the floor's objects are linked in whole beside it, so the link succeeds only when
// every symbol they use is defined on their floor or below it.
int main() {
    return 0;
}
