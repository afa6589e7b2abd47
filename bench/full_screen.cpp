// The reference for a terminal program's start: draws a full 80x25 screen of coloured cells, the
// last row like kliodos's status line, in one write, and exits. bench/terminal_bench.py starts it
// exactly as it starts kliodos.

#include <unistd.h>

#include <string>

int main() {
    std::string out = "\033[?1049h\033[H";
    for (int row = 1; row <= 25; ++row) {
        out += "\033[" + std::to_string(row) + ";1H\033[0;37;44m";
        const std::string text = row == 25 ? " Alt-X Exit" : "";
        out += text;
        out.append(80 - text.size(), row == 1 ? ' ' : '.');
    }
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, out.data() + done, out.size() - done);
        if (n <= 0) return 1;
        done += static_cast<std::size_t>(n);
    }
    pause();  // stays until the bench has seen it drawn and ends it, as it ends kliodos
    return 0;
}
