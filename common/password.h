#pragma once
// The developer password that unlocks Development mode. Only an Argon2id hash is ever kept.
// Where the system setting exists it alone decides: a student must not be able to choose a
// password of their own, nor get the public default back by being unable to read the teachers'.
// The user's setting serves only where there is no system setting (a machine of one's own), and
// the built-in default ("529471") only where there is neither.
//
// The system setting is meant to be read by teachers only: `kliodos --set-password --system`
// (run as root) makes it owned by root, group kTeachersGroup, mode 0640.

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
    // The group whose members read the system setting.
    static constexpr const char* kTeachersGroup = "klio-teachers";

    // The setting in force. A system setting that exists but cannot be read by this user, is
    // not a regular file, is not owned by root, may be written by group or others, or holds no
    // valid hash leaves Development mode locked (locked(), lockReason(), also to `warnings`).
    // A user's setting that cannot be read or holds no valid hash is passed over (a damaged file
    // of one's own never locks its owner out of the default); one that is not a regular file (a
    // FIFO, a device) is named in `warnings`.
    static PasswordSetting load(std::ostream* warnings = nullptr);
    // load() with other files, and the owner the system setting must have (tests).
    static PasswordSetting loadFrom(const std::filesystem::path& user,
                                    const std::filesystem::path& system, unsigned systemOwner,
                                    std::ostream* warnings = nullptr);
    static PasswordSetting fromHash(std::string hash) { return PasswordSetting(std::move(hash)); }
    // True when a directory entry exists at systemFile() (or cannot be looked at).
    static bool systemSettingExists();

    // Compares a typed password (UTF-8) with the setting; never true while locked().
    bool matches(std::string_view utf8) const;
    // Whether the setting in force is the built-in default (no setting of one's own anywhere).
    bool builtInDefault() const;
    // Development mode cannot be unlocked in this run; lockReason() says why, for the user.
    bool locked() const { return !lockReason_.empty(); }
    const std::string& lockReason() const { return lockReason_; }

    // Exactly kLength characters (code points), none a control character.
    static bool isAcceptable(std::string_view utf8);

    // Hashes `utf8` and writes the hash to `file`, making the folder if needed: a user's
    // setting with mode 0600; the system setting (`system`) owned by root with the group and
    // mode of the setting it replaces, else group kTeachersGroup and mode 0640 (0600 when there
    // is no such group; `note` then says so). The file is replaced by a rename, never written
    // through. Returns an error text, or an empty string on success.
    static std::string store(const std::filesystem::path& file, std::string_view utf8,
                             bool system = false, std::string* note = nullptr);

  private:
    explicit PasswordSetting(std::string hash) : hash_(std::move(hash)) {}
    static PasswordSetting lockedBecause(std::string reason);
    std::string hash_;
    std::string lockReason_;
};

// The dialogue of `--set-password`: asks twice (without echo when `in` is a terminal),
// checks the length and stores the hash (`system`: in the system setting). A user's setting
// stored while a system setting exists is stored, and the user told that it does not serve.
// Returns the process exit code.
int runSetPasswordDialogue(const std::filesystem::path& file, bool system, std::istream& in,
                           std::ostream& out);

}  // namespace klio
