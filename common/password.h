#pragma once
// The developer password that unlocks Development mode. Only an Argon2id hash is ever kept:
// the user's setting, else the system's, else the built-in default ("529471").

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

namespace klio {

class PasswordSetting {
  public:
    // The panel's logic counts on a password of exactly this many characters.
    static constexpr std::size_t kLength = 6;

    // $XDG_CONFIG_HOME/klio/password, or ~/.config/klio/password. Relative directories are
    // ignored and HOME comes from the password database when it is unset, so the setting is
    // never looked for in the current directory. Empty when there is no home directory.
    static std::filesystem::path userFile();
    static std::filesystem::path systemFile();  // /etc/klio/password

    // The setting in force. A setting file that cannot be read or holds no valid hash is passed
    // over, so a damaged file never locks the teacher out of the default. A setting that is not a
    // regular file (a FIFO, a device) is passed over too, and named in `warnings`.
    static PasswordSetting load(std::ostream* warnings = nullptr);
    static PasswordSetting fromHash(std::string hash) { return PasswordSetting(std::move(hash)); }

    // Compares a typed password (UTF-8) with the setting.
    bool matches(std::string_view utf8) const;

    // Exactly kLength characters (code points), none a control character.
    static bool isAcceptable(std::string_view utf8);

    // Hashes `utf8` and writes the hash to `file` with mode 0600, making the folder if needed.
    // The file is replaced by a rename, never written through.
    // Returns an error text, or an empty string on success.
    static std::string store(const std::filesystem::path& file, std::string_view utf8);

  private:
    explicit PasswordSetting(std::string hash) : hash_(std::move(hash)) {}
    std::string hash_;
};

// The dialogue of `--set-password`: asks twice (without echo when `in` is a terminal),
// checks the length and stores the hash. Returns the process exit code.
int runSetPasswordDialogue(const std::filesystem::path& file, std::istream& in, std::ostream& out);

}  // namespace klio
