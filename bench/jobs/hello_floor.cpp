// The floor of a program's first bytes: a statically linked program that
// writes one line and exits.
#include <unistd.h>

int main() {
    const char line[] = "hello\n";
    return ::write(STDOUT_FILENO, line, sizeof line - 1) == sizeof line - 1 ? 0 : 1;
}
