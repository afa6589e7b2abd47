// Builds the seed corpus of every fuzz target from the demo knowledge base:
//   klio_fuzz_seeds DEMO-KB-DIR OUTPUT-DIR
// Each target gets a folder of a few small inputs in its own input format.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

#include "common/codepage.h"
#include "demos/dots.h"
#include "demos/headless_backend.h"
#include "fuzz/fuzz_support.h"
#include "kb/stringarray.h"

namespace {

namespace fs = std::filesystem;
using klio::fuzz::joinParts;

// Reads a whole file as raw bytes; a file that cannot be opened ends the program with status 1.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << "klio_fuzz_seeds: cannot read " << file << '\n';
        std::exit(1);
    }
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes seeds as ROOT/TARGET/NAME, creating each target's folder on demand, so each folder can be
// given as a corpus.
class SeedWriter {
  public:
    explicit SeedWriter(fs::path root) : root_(std::move(root)) {}
    void add(const std::string& target, const std::string& name, std::string_view bytes) {
        fs::create_directories(root_ / target);
        std::ofstream out(root_ / target / name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // A failed write ends the program with status 1 rather than leaving a run that looks
        // successful.
        if (!out.flush()) {
            std::cerr << "klio_fuzz_seeds: cannot write " << (root_ / target / name) << '\n';
            std::exit(1);
        }
    }

  private:
    fs::path root_;
};

// The first stored line arrays of a record file, one seed each.
void addLineArrays(SeedWriter& seeds, const std::string& records, int count) {
    std::size_t at = 0;
    // at is the offset of the next array; a length of 0 means no whole array starts there, which
    // ends the loop before count is reached.
    for (int i = 0; i < count && at < records.size(); ++i) {
        const auto* data = reinterpret_cast<const unsigned char*>(records.data()) + at;
        const std::size_t length = klio::storedArrayLength(data, records.size() - at);
        if (length == 0) break;
        seeds.add("stringarray", "array" + std::to_string(i), records.substr(at, length));
        at += length;
    }
}

// A real recording: dotgrow on a headless screen with a fixed seed, cut to a few generations.
std::string recording(const fs::path& workDir) {
    // The demo's recording is read back by bare file name, so the current directory is switched to
    // workDir for the run and restored afterwards.
    const fs::path old = fs::current_path();
    fs::current_path(workDir);
    klio::vga::Vga screen(std::make_unique<klio::vga::HeadlessBackend>());
    klio::dots::LinearRandom random(1);
    klio::dots::runDotgrow(screen, random);
    std::string bytes = readFile(klio::dots::kDotFile);
    fs::remove(klio::dots::kDotFile);
    fs::current_path(old);
    constexpr std::size_t kRecords = 400;
    // At most 400 whole records are kept, 400 times kRecordBytes bytes; substr returns the whole
    // string when it is shorter.
    return bytes.substr(0, kRecords * klio::dots::kRecordBytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: klio_fuzz_seeds DEMO-KB-DIR OUTPUT-DIR\n";
        return 2;
    }
    const fs::path kb(argv[1]);
    const fs::path out(argv[2]);
    // The output is wiped first, so seeds of an earlier run under other names do not remain.
    fs::remove_all(out);
    SeedWriter seeds(out);

    const std::string predmets = readFile(kb / "predmets.txt");
    const std::string jurnal = readFile(kb / "jurnal.txt");
    const std::string urokSpr = readFile(kb / "urok.spr");
    const std::string urokTxt = readFile(kb / "urok.txt");
    const std::string testSpr = readFile(kb / "test.spr");
    const std::string testTxt = readFile(kb / "test.txt");
    const std::string help = readFile(kb / "help.txt");

    seeds.add("catalogue", "demo", predmets);
    seeds.add("catalogue", "short", predmets.substr(0, 200));
    seeds.add("catalogue", "empty", "");

    seeds.add("spravdict", "urok.spr", urokSpr);
    seeds.add("spravdict", "test.spr", testSpr);
    seeds.add("spravdict", "count-past-end", std::string("\x09\x00\x01\x00\x00\x00", 6));

    addLineArrays(seeds, urokTxt, 3);
    addLineArrays(seeds, testTxt, 3);

    // Two-file targets split one input with splitInput, so their seeds are joined the same way; an
    // empty second part gives an index with no records behind it.
    seeds.add("lessonstore", "demo", joinParts({urokSpr, urokTxt}));
    seeds.add("lessonstore", "no-records", joinParts({urokSpr, ""}));
    seeds.add("teststore", "demo", joinParts({testSpr, testTxt}));
    seeds.add("teststore", "cut-records", joinParts({testSpr, testTxt.substr(0, 100)}));

    seeds.add("register", "demo", joinParts({predmets, jurnal}));
    seeds.add("register", "short", joinParts({predmets.substr(0, 500), jurnal.substr(0, 500)}));

    seeds.add("helptext", "demo", help);
    // Holds CRLF, a bare LF, a CR before CRLF and a 0x1A byte followed by more text, the cases the
    // helptext target checks.
    seeds.add("helptext", "line-ends", "a\r\nb\nc\r\r\n\x1Ajunk");

    // A scratch folder inside the output for the demo's file, removed afterwards so it does not
    // remain as a seed folder.
    const fs::path work = out / "work";
    fs::create_directories(work);
    seeds.add("dotplay", "recording", recording(work));
    seeds.add("dotplay", "odd-size", std::string("\x64\x00\x32\x00\x0a\x00\x01", 7));
    fs::remove_all(work);

    // The answer is stored as CP866 bytes; the second part is the same phrase in other letter
    // case.
    const std::string answer = klio::cp::utf8ToCp866("Москва\r\nстолица России");
    seeds.add("codepage", "answer",
              joinParts({answer, klio::cp::utf8ToCp866("МОСКВА столица россии")}));
    seeds.add("codepage", "guide", help.substr(0, 1024));
    // Here the second part stays raw UTF-8, not converted.
    seeds.add("codepage", "utf8", joinParts({"x", "Ёлка — ель ☃"}));

    seeds.add("keyscript", "escape", "27");
    seeds.add("keyscript", "timed", "100:97,27");
    // The largest signed 64-bit number, as a very long delay.
    seeds.add("keyscript", "huge-delay", "9223372036854775807:27");
    // Mixes plain items with a letter, an empty field and a negative number.
    seeds.add("keyscript", "mixed", "50:32,x,:3,1000:27,-1");
    return 0;
}
