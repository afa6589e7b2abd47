/*
 * Parses the shared command line into an action, the program's own options and one directory, then
 * opens that directory. Both report a failure as Russian text, in ProgramArguments.error or in the
 * error out-parameter.
 */
#include "app/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace klio::app {

ProgramArguments parseProgramArguments(const std::vector<std::string>& args,
                                       std::initializer_list<std::string_view> ownOptions) {
    ProgramArguments result;
    auto fail = [&result](std::string why) {
        result.action = ProgramArguments::Action::Error;
        result.error = std::move(why);
        return result;
    };
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        // After "--" every word is a directory name, even one starting with '-'. Before it, a lone
        // "-" falls through to the unknown-option refusal.
        const bool option = !optionsEnded && arg.starts_with('-');
        if (option && arg == "--") {
            optionsEnded = true;
        } else if (option && (arg == "--help" || arg == "-h")) {
            result.action = ProgramArguments::Action::Help;
            return result;
        } else if (option && arg == "--version") {
            result.action = ProgramArguments::Action::Version;
            return result;
        } else if (option &&
                   std::find(ownOptions.begin(), ownOptions.end(), arg) != ownOptions.end()) {
            result.options.push_back(arg);
        } else if (option) {
            return fail("неизвестный ключ " + arg);
        } else if (!result.directory.empty()) {
            return fail("можно указать только один каталог базы знаний");
        } else if (arg.empty()) {
            return fail("пустое имя каталога");
        } else {
            result.directory = arg;
        }
    }
    return result;
}

std::optional<kb::Directory> openBaseDirectory(const std::string& directory, std::string& error,
                                               bool create) {
    const std::string name = directory.empty() ? "." : directory;
    auto fail = [&](std::string why) {
        error = std::move(why);
        return std::nullopt;
    };
    // EEXIST is let through so that an existing name goes on to the directory check below, where a
    // plain file of that name fails.
    if (create && ::mkdir(name.c_str(), 0777) != 0 && errno != EEXIST)
        return fail(name + ": " + std::strerror(errno));
    std::error_code ec;
    // The error_code overload does not throw; any failure, including a broken link, is reported as
    // no such directory.
    if (!std::filesystem::is_directory(name, ec)) return fail(name + ": нет такого каталога");
    auto opened = kb::Directory::open(name);
    // strerror reads whatever errno holds once the open has failed.
    if (!opened) return fail(name + ": " + std::strerror(errno));
    return opened;
}

}  // namespace klio::app
