// kliokb: the knowledge base from the command line - check, compact, export, import, marks.

#include <malloc.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "kb/env.h"
#include "kliokb/command_line.h"
#include "kliokb/commands.h"
#include "kliokb/exit_status.h"
#include "kliokb/knowledge_dir.h"

namespace {

using namespace klio::kliokb;

// An import file is read whole before anything is written; nothing a knowledge base holds
// comes near this.
constexpr std::size_t kMaxImportBytes = std::size_t{1} << 30;

std::optional<std::string> readImportFile(const std::string& path, Io& io) {
    if (path == "-") {
        std::string text{std::istreambuf_iterator<char>(std::cin),
                         std::istreambuf_iterator<char>()};
        if (std::cin.bad()) {
            io.err << "kliokb: не могу прочитать стандартный ввод\n";
            return std::nullopt;
        }
        return text;
    }
    // Named from where kliokb was started.
    const auto here = klio::kb::Directory::open(".");
    if (!here) {
        io.err << "kliokb: " << path << ": не могу прочитать файл\n";
        return std::nullopt;
    }
    auto read = klio::kb::readFile(klio::kb::systemEnv(), *here, path, kMaxImportBytes + 1);
    if (!read.read()) {
        io.err << "kliokb: " << path
               << (read.status == klio::kb::ReadResult::Status::Missing
                       ? ": нет такого файла\n"
                       : ": не могу прочитать файл\n");
        return std::nullopt;
    }
    if (read.bytes.size() > kMaxImportBytes) {
        io.err << "kliokb: " << path << ": файл слишком велик\n";
        return std::nullopt;
    }
    return std::move(read.bytes);
}

int run(const Invocation& call, Io& io) {
    // Paths of the command line name files as seen from where kliokb was started: the current
    // directory, which no command changes.
    std::optional<std::string> importText;
    if (call.command == Command::Import) {
        importText = readImportFile(call.file, io);
        if (!importText) return kFailure;
    }
    const auto dir = openKnowledgeDir(call.directory, call.command == Command::Import, io);
    if (!dir) return kUnusable;
    const KnowledgeDir kd{klio::kb::systemEnv(), *dir};
    switch (call.command) {
        case Command::Check:
            return runCheck(io, kd);
        case Command::Compact:
            return runCompact(io, kd);
        case Command::Export:
            return runExport(io, kd, call.output);
        case Command::Import:
            return runImport(io, kd, *importText, call.file == "-" ? "stdin" : call.file);
        case Command::Marks:
            return runMarks(io, kd, call.group, call.csv);
        case Command::None:
            break;
    }
    return kUnusable;
}

}  // namespace

int main(int argc, char** argv) {
    // An import builds the whole file as a tree of small strings and frees it at once; with the
    // allocator's fast bins every large free then walks all of those chunks again to merge them.
    // Without them a chunk is merged as it is freed.
    mallopt(M_MXFAST, 0);
    const Invocation call = parseInvocation(std::vector<std::string>(argv + 1, argv + argc));
    switch (call.action) {
        case Invocation::Action::Help:
            std::cout << usageText(call.command);
            return kSuccess;
        case Invocation::Action::Version:
            std::cout << versionText();
            return kSuccess;
        case Invocation::Action::Error:
            std::cerr << "kliokb: " << call.error << "\nСправка: kliokb --help\n";
            return kUnusable;
        case Invocation::Action::Run:
            break;
    }
    // A write past `ulimit -f` fails and is reported instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    Io io{std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1};
    const int status = run(call, io);
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "kliokb: не удалось записать результат на стандартный вывод\n";
        return kFailure;
    }
    return status;
}
