/*
 * Turns the argument list, without the program name, into an Invocation. The first argument picks
 * help, the version or one of the five commands. The remaining arguments are split into options,
 * accepted only by the command that has them, and positional arguments. The positional ones then
 * fill the import file and the directory, in that order. Every refusal comes back through
 * failure() as Action::Error with a message, and usageText and versionText supply the texts for
 * Help and Version.
 */
#include "kliokb/command_line.h"

#include <array>
#include <optional>
#include <string_view>

namespace klio::kliokb {
namespace {

// Pairs the word typed on the command line with its Command; kCommands is searched linearly, both
// for the command itself and for the word after help.
struct CommandName {
    std::string_view name;
    Command command;
};
constexpr std::array kCommands{
    CommandName{"check", Command::Check},   CommandName{"compact", Command::Compact},
    CommandName{"export", Command::Export}, CommandName{"import", Command::Import},
    CommandName{"marks", Command::Marks},
};

// Starts from a fresh Invocation, so no field set before the error (command, output, group) is
// carried along with it.
Invocation failure(std::string why) {
    Invocation result;
    result.action = Invocation::Action::Error;
    result.error = std::move(why);
    return result;
}

// An option that takes a value, given as "-o VALUE", "-oVALUE", "--output VALUE" or
// "--output=VALUE". `next` advances past a separate value.
struct ValueOption {
    std::string_view shortName;  // may be empty
    std::string_view longName;
};

// Returns the value when arg is this option; a separate value moves i onto it, so the caller's ++i
// resumes after it. Example: args {"export","-o","x.txt"} with i=1 gives "x.txt" and leaves i=2,
// while "-ox.txt" gives "x.txt" and leaves i alone. Returns nullopt with error set when the option
// is last.
std::optional<std::string> valueOf(const ValueOption& option, const std::vector<std::string>& args,
                                   std::size_t& i, std::string& error) {
    const std::string& arg = args[i];
    const bool exactShort = !option.shortName.empty() && arg == option.shortName;
    const bool exactLong = arg == option.longName;
    if (exactShort || exactLong) {
        if (i + 1 >= args.size()) {
            error = "ключу " + arg + " нужно значение";
            return std::nullopt;
        }
        return args[++i];
    }
    // "--output=" with nothing after it yields an empty string, which the caller refuses as an
    // empty name.
    const std::string longEq = std::string(option.longName) + "=";
    if (arg.starts_with(longEq)) return arg.substr(longEq.size());
    if (!option.shortName.empty() && arg.starts_with(option.shortName) &&
        arg.size() > option.shortName.size())
        return arg.substr(option.shortName.size());
    return std::nullopt;
}

// Only decides whether arg belongs to the option. The short form is a prefix test, so any argument
// starting with "-o" is taken as -o with an attached value.
bool matches(const ValueOption& option, const std::string& arg) {
    return (!option.shortName.empty() && arg.starts_with(option.shortName)) ||
           arg == option.longName || arg.starts_with(std::string(option.longName) + "=");
}

constexpr ValueOption kOutput{"-o", "--output"};
// --group has no short form; the empty shortName switches off the short tests in both helpers.
constexpr ValueOption kGroup{"", "--group"};

}  // namespace

Invocation parseInvocation(const std::vector<std::string>& args) {
    Invocation result;
    // An empty list is an error, not a request for help.
    if (args.empty()) return failure("не указана команда");
    const std::string& first = args[0];
    // After help, a second word must name a command, and anything after it is ignored.
    // result.command stays None unless a name matches, which gives the program's help.
    if (first == "--help" || first == "-h" || first == "help") {
        result.action = Invocation::Action::Help;
        if (args.size() > 1) {
            for (const auto& c : kCommands)
                if (args[1] == c.name) result.command = c.command;
            if (result.command == Command::None) return failure("нет такой команды: " + args[1]);
        }
        return result;
    }
    if (first == "--version") {
        result.action = Invocation::Action::Version;
        return result;
    }
    // The first argument must be a command; before it only help and --version are recognised.
    for (const auto& c : kCommands)
        if (first == c.name) result.command = c.command;
    if (result.command == Command::None) {
        if (first.starts_with("-")) return failure("неизвестный ключ " + first);
        return failure("нет такой команды: " + first);
    }

    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" is positional because import reads standard input from it. After "--" every
        // argument is positional, even one beginning with '-'.
        if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            result.action = Invocation::Action::Help;
            return result;
        } else if (result.command == Command::Export && matches(kOutput, arg)) {
            std::string error;
            const auto value = valueOf(kOutput, args, i, error);
            if (!value) return failure(error);
            if (value->empty()) return failure("пустое имя файла после " + arg);
            result.output = *value;
        } else if (result.command == Command::Marks && matches(kGroup, arg)) {
            std::string error;
            const auto value = valueOf(kGroup, args, i, error);
            if (!value) return failure(error);
            if (value->empty()) return failure("пустое имя группы после " + arg);
            result.group = *value;
        } else if (result.command == Command::Marks && arg == "--csv") {
            result.csv = true;
        } else {
            return failure("неизвестный ключ " + arg);
        }
    }

    // next walks positional: import takes the first as FILE, then any command takes the next as
    // the directory. Example: "import a.txt base" gives file "a.txt" and directory "base", while
    // "check base extra" fails on "extra".
    std::size_t next = 0;
    if (result.command == Command::Import) {
        if (positional.empty()) return failure("не указан файл, из которого читать");
        result.file = positional[next++];
        if (result.file.empty()) return failure("пустое имя файла");
    }
    if (next < positional.size()) {
        result.directory = positional[next++];
        if (result.directory.empty()) return failure("пустое имя каталога");
        // Only FILE may be "-"; as a directory it is refused.
        if (result.directory == "-") return failure("каталог базы знаний не может быть «-»");
    }
    if (next < positional.size()) return failure("лишний аргумент: " + positional[next]);
    return result;
}

// Command::None gives the program's help. The switch covers every enumerator, so the final empty
// return is reached only for a value outside the enum.
std::string usageText(Command command) {
    switch (command) {
        case Command::None:
            return "Запуск: kliokb КОМАНДА [АРГУМЕНТЫ]\n"
                   "\n"
                   "Работа с базой знаний KLIO из командной строки. КАТАЛОГ - база знаний\n"
                   "(по умолчанию - текущий каталог).\n"
                   "\n"
                   "Команды:\n"
                   "  check [КАТАЛОГ]                   проверить все файлы базы знаний\n"
                   "  compact [КАТАЛОГ]                 сжать файлы уроков и тестов\n"
                   "  export [КАТАЛОГ] [-o ФАЙЛ]        выгрузить базу знаний в текстовый файл\n"
                   "  import ФАЙЛ [КАТАЛОГ]             загрузить такой файл в базу знаний\n"
                   "  marks [КАТАЛОГ] [--group ИМЯ] [--csv]\n"
                   "                                    показать оценки из журнала\n"
                   "\n"
                   "  kliokb КОМАНДА --help   справка о команде\n"
                   "  kliokb --help           эта справка\n"
                   "  kliokb --version        версия\n";
        case Command::Check:
            return "Запуск: kliokb check [КАТАЛОГ]\n"
                   "\n"
                   "Читает все файлы базы знаний и сообщает, по строке на находку, что в них\n"
                   "повреждено или подозрительно: размеры файлов, записи указателей за концом\n"
                   "файла или на нечитаемые записи, записи без имени в каталоге, тесты без\n"
                   "записи, уроки без текста, неготовые тесты, незаконченное сжатие и сколько\n"
                   "байт освободит сжатие. Ничего не записывает.\n"
                   "\n"
                   "Код выхода: 0 - база в порядке, 1 - есть повреждения,\n"
                   "2 - каталог не удается прочитать.\n";
        case Command::Compact:
            return "Запуск: kliokb compact [КАТАЛОГ]\n"
                   "\n"
                   "Сжимает файлы тестов и уроков (test.txt, urok.txt): в них остаются только\n"
                   "текущие записи. Сжатие надежно: прерванное, оно не теряет данных. Пока\n"
                   "базу знаний держит другая программа (kliodos, klio), сжатие не начинается.\n"
                   "\n"
                   "Код выхода: 0 - сжато, 1 - не сжато, 2 - каталог не удается прочитать.\n";
        case Command::Export:
            return "Запуск: kliokb export [КАТАЛОГ] [-o ФАЙЛ]\n"
                   "\n"
                   "Выгружает всю базу знаний - предметы, темы, уроки с текстами и тесты -\n"
                   "в один текстовый файл UTF-8 (по умолчанию - на стандартный вывод).\n"
                   "Файл можно править и загрузить командой import; одна и та же база\n"
                   "всегда выгружается одинаково.\n"
                   "\n"
                   "  -o, --output ФАЙЛ   записать в ФАЙЛ (заменяется целиком)\n";
        case Command::Import:
            return "Запуск: kliokb import ФАЙЛ [КАТАЛОГ]\n"
                   "\n"
                   "Загружает в базу знаний файл в формате команды export (ФАЙЛ «-» -\n"
                   "стандартный ввод): добавляет недостающие предметы, темы, уроки и тесты\n"
                   "и обновляет тексты существующих (они узнаются по именам). Ничего не\n"
                   "удаляет. Если в файле есть ошибка, она называется с номером строки и\n"
                   "ничего не записывается. Отсутствующий КАТАЛОГ создается.\n";
        case Command::Marks:
            return "Запуск: kliokb marks [КАТАЛОГ] [--group ИМЯ] [--csv]\n"
                   "\n"
                   "Показывает журнал: по группе - таблицу студентов и уроков с оценками\n"
                   "2..5 (пусто, где урок оценить нельзя: у него нет тестов).\n"
                   "\n"
                   "  --group ИМЯ   только эта группа\n"
                   "  --csv         таблица CSV для электронной таблицы\n";
    }
    return {};
}

std::string versionText() {
    // KLIO_VERSION is joined to the literals around it at compile time, so it must be defined as a
    // string literal.
    return "kliokb, версия " KLIO_VERSION "\n";
}

}  // namespace klio::kliokb
