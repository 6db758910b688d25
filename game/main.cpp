// trv2: the game executable. Until the game and its container are linked in,
// it only says what it is.
#include <cstdio>

int main() {
    std::printf("trv2: two-dimensional game runner (the game is not linked in yet)\n");
    return 0;
}
