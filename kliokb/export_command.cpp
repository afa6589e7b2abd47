// kliokb export: the whole knowledge base as one transfer file, on standard output or replacing
// a file whole. Only reads the knowledge base, under a hold that keeps compaction away.

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "kliokb/commands.h"
#include "kliokb/exit_status.h"
#include "kliokb/knowledge_dir.h"
#include "kliokb/transfer_source.h"
#include "kliokb/transfer_writer.h"

namespace klio::kliokb {
namespace {

bool isStandardOutput(const std::string& output) {
    return output.empty() || output == "-";
}

// A temporary beside the file, renamed over it: a reader never sees half a file.
bool writeWhole(Io& io, kb::Env& env, const std::string& output, const std::string& bytes) {
    const std::filesystem::path path(output);
    const std::string parent = path.parent_path().string();
    const auto dir = kb::Directory::open(parent.empty() ? "." : parent);
    if (!dir) {
        io.err << "kliokb: " << parent << ": " << std::strerror(errno) << '\n';
        return false;
    }
    if (!kb::replaceFile(env, *dir, path.filename().string(), bytes, {},
                         kb::DirectorySync::WhereSupported)) {
        io.err << "kliokb: не могу записать файл " << output << ": " << std::strerror(errno)
               << '\n';
        return false;
    }
    return true;
}

}  // namespace

int runExport(Io& io, const KnowledgeDir& kd, const std::string& output) {
    // Standard output gets the file as the walk goes, a lesson at a time; a named file is
    // written whole at the end, so that a reader never sees half of it.
    const bool streamed = isStandardOutput(output);
    std::string text;
    std::vector<std::string> damage;
    {
        const auto hold = ReadingHold::take(io, kd);
        if (!hold) return kUnusable;
        StreamNotices notices(io.err);
        const auto base = transfer::StoredBase::load(notices, kd.env, kd.dir);
        if (!base) {
            io.err << "kliokb: база знаний не выгружена\n";
            return kFailure;
        }
        transfer::TransferStream out([&](std::string_view piece) {
            if (streamed) {
                io.out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            } else {
                text += piece;
            }
        });
        base->walk({[&](const std::string& name) { out.subject(name); },
                    [&](const std::string& name) { out.topic(name); },
                    [&](const transfer::WalkedLesson& lesson) { out.lesson(lesson); }},
                   damage);
        out.finish();
    }
    for (const std::string& line : damage) io.err << "kliokb: " << line << '\n';
    if (!streamed && !writeWhole(io, kd.env, output, text)) return kFailure;
    return damage.empty() ? kSuccess : kFailure;
}

}  // namespace klio::kliokb
