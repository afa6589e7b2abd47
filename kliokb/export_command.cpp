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

// The walk over the base, handing the transfer form to `sink` a piece at a time.
void writeTransfer(const transfer::StoredBase& base, std::vector<std::string>& damage,
                   const transfer::TransferStream::Sink& sink) {
    transfer::TransferStream out(sink);
    base.walk({[&](const std::string& name) { out.subject(name); },
               [&](const std::string& name) { out.topic(name); },
               [&](const transfer::WalkedLesson& lesson) { out.lesson(lesson); }},
              damage);
    out.finish();
}

}  // namespace

int runExport(Io& io, const KnowledgeDir& kd, const std::string& output) {
    // Both outputs get the file as the walk goes, a lesson at a time, so memory holds one lesson
    // and not the base. A named file is written beside itself and renamed over the old one only
    // when complete: a reader never sees half of it, and a failure leaves the old one whole.
    const std::filesystem::path path(output);
    std::vector<std::string> damage;
    bool written = true;
    int writeError = 0;
    {
        const auto hold = ReadingHold::take(io, kd);
        if (!hold) return kUnusable;
        StreamNotices notices(io.err);
        const auto base = transfer::StoredBase::load(notices, kd.env, kd.dir);
        if (!base) {
            io.err << "kliokb: база знаний не выгружена\n";
            return kFailure;
        }
        std::optional<kb::Directory> outDir;
        if (!isStandardOutput(output)) {
            const std::string parent = path.parent_path().string();
            outDir = kb::Directory::open(parent.empty() ? "." : parent);
            if (!outDir) {
                io.err << "kliokb: " << parent << ": " << std::strerror(errno) << '\n';
                return kFailure;
            }
        }
        if (!outDir) {
            writeTransfer(*base, damage, [&](std::string_view piece) {
                io.out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            });
        } else {
            written = kb::replaceFileStreamed(
                kd.env, *outDir, path.filename().string(),
                [&](const kb::PieceSink& sink) {
                    // After a failed write the walk still runs to its end (it cannot be
                    // stopped halfway); the sink drops what comes after.
                    writeTransfer(*base, damage, [&](std::string_view piece) { sink(piece); });
                    return true;
                },
                {}, kb::DirectorySync::WhereSupported);
            writeError = errno;
        }
    }
    for (const std::string& line : damage) io.err << "kliokb: " << line << '\n';
    if (!written) {
        io.err << "kliokb: не могу записать файл " << output << ": " << std::strerror(writeError)
               << '\n';
        return kFailure;
    }
    return damage.empty() ? kSuccess : kFailure;
}

}  // namespace klio::kliokb
