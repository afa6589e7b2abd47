#pragma once
// How the data layer tells the user about a failure, and how it has an edition redraw a list;
// the context that carries both to the stores. Each edition implements both interfaces; tests
// implement them to record what was reported.

#include <optional>
#include <string>

#include "common/levels.h"
#include "common/state.h"
#include "common/textcodec.h"

namespace klio {

namespace kb {
class Env;
class Directory;
}  // namespace kb

enum class WinIcon { Stop, Exclamation, Information, Question };

// One failure in both editions' words. All texts are UTF-8; each edition converts them to the
// code page it shows. winCaption: nullopt is a null caption (none); "" is an empty caption.
// winIcon: nullopt shows no icon. An empty tmText is a refusal the text edition passes over in
// silence; tmPlainBox puts tmText in the text framework's plain warning box (its own title,
// tmTitle unused) instead of a box titled tmTitle.
struct Notice {
    std::string tmTitle;
    std::string tmText;
    std::string winText;
    std::optional<std::string> winCaption;
    std::optional<WinIcon> winIcon = WinIcon::Stop;
    bool tmPlainBox = false;

    bool operator==(const Notice&) const = default;
};

class Notices {
  public:
    virtual ~Notices() = default;
    // Shown modally with one OK button; returns when the user has dismissed it.
    virtual void report(const Notice& notice) = 0;
};

class ListRefresh {
  public:
    virtual ~ListRefresh() = default;
    // After an add (added = true) or a delete of `slot` at `level`. `name` is the slot's new
    // name in the edition's in-memory code page (empty after a delete). The text-mode edition
    // rebuilds the level's list; the desktop edition replaces row `slot` and selects it on add.
    virtual void refreshLevel(Level level, int slot, const std::string& name, bool added) = 0;
};

// What the data layer needs from its surroundings: where to report, what to redraw, the shared
// state, the edition's code page, the file seam and the knowledge base's directory, in which
// every file is named. One per knowledge base; every reference outlives its users.
struct KbContext {
    Notices& notices;
    ListRefresh& refresh;
    ProgramState& state;
    TextCodec codec;
    kb::Env& env;
    const kb::Directory& dir;
};

// For callers that want neither (tools, the demo generator).
class SilentNotices final : public Notices {
  public:
    void report(const Notice&) override {}
};
class NoRefresh final : public ListRefresh {
  public:
    void refreshLevel(Level, int, const std::string&, bool) override {}
};

}  // namespace klio
