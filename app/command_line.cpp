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

std::optional<std::string> enterDirectory(const std::string& directory, bool create) {
    if (directory.empty()) return std::nullopt;
    if (create && ::mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST)
        return directory + ": " + std::strerror(errno);
    std::error_code ec;
    if (!std::filesystem::is_directory(directory, ec)) return directory + ": нет такого каталога";
    if (::chdir(directory.c_str()) != 0) return directory + ": " + std::strerror(errno);
    return std::nullopt;
}

}  // namespace klio::app
