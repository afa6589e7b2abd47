#include "kliokb/transfer_source.h"

#include <algorithm>
#include <tuple>

#include "common/levels.h"
#include "kb/file_names.h"
#include "kb/lessonstore.h"
#include "kb/messages.h"
#include "kb/store_files.h"
#include "kliokb/transfer_chars.h"

namespace klio::kliokb::transfer {
namespace {

constexpr const char* kCatalogueFile = kb::kCatalogueFile;

template <typename Record>
std::optional<Record> recordAt(const std::optional<kb::MappedFile>& records, std::uint32_t offset,
                               kb::Version* version = nullptr) {
    if (version) *version = kb::Version{offset, {}};
    if (!records) return std::nullopt;
    return kb::RecordFiles::recordAt<Record>(*records, offset, TextCodec::identity(), version);
}

// The store's index and the record file it belongs to, read together as every reader reads
// them (a compaction may replace both meanwhile). An index that cannot be read is reported.
bool loadStore(const kb::StoreFiles& files, StreamNotices& notices, kb::Env& env,
               const kb::Directory& dir, TSpravDict& index,
               std::optional<kb::MappedFile>& records) {
    kb::RecordFiles store(files, notices, env, dir);
    if (auto both = store.snapshot()) {
        index = std::move(both->index);
        records = std::move(both->records);
        return true;
    }
    // No record file, or an index that does not read (reported here).
    const int before = notices.count();
    index = store.loadIndex();
    records = std::nullopt;  // the index names nothing that can be read
    return notices.count() == before;
}

}  // namespace

StoredBase::StoredBase(CatalogueImage catalogue, TSpravDict lessonIndex, TSpravDict testIndex,
                       std::optional<kb::MappedFile> lessonRecords,
                       std::optional<kb::MappedFile> testRecords)
    : catalogue_(std::move(catalogue)),
      lessonIndex_(std::move(lessonIndex)),
      testIndex_(std::move(testIndex)),
      lessonRecords_(std::move(lessonRecords)),
      testRecords_(std::move(testRecords)) {}

std::optional<StoredBase> StoredBase::load(StreamNotices& notices, kb::Env& env,
                                           const kb::Directory& dir) {
    auto catalogue = kb::readFile(env, dir, kCatalogueFile, CatalogueImage::kFileSize);
    if (catalogue.status == kb::ReadResult::Status::Failed) {
        notices.report(kbmsg::cannotOpenForReading(kCatalogueFile));
        return std::nullopt;
    }
    TSpravDict lessonIndex, testIndex;
    std::optional<kb::MappedFile> lessonRecords, testRecords;
    if (!loadStore(kb::StoreFiles::lessons(), notices, env, dir, lessonIndex, lessonRecords) ||
        !loadStore(kb::StoreFiles::tests(), notices, env, dir, testIndex, testRecords))
        return std::nullopt;
    return StoredBase(CatalogueImage(std::move(catalogue.bytes)), std::move(lessonIndex),
                      std::move(testIndex), std::move(lessonRecords), std::move(testRecords));
}

StoredLesson StoredBase::lesson(CatalogueCode code) const {
    StoredLesson found;
    const auto entry = LessonStore::findLesson(lessonIndex_, code);
    if (!entry) return found;
    found.indexed = true;
    found.text =
        recordAt<TStringArray>(lessonRecords_, lessonIndex_.value(*entry).value(), &found.version);
    return found;
}

StoredTest StoredBase::test(CatalogueCode code) const {
    StoredTest found;
    const auto entry = TestStore::findTest(testIndex_, code);
    if (!entry) return found;
    const std::uint32_t key = testIndex_.key(*entry).value();
    found.indexed = true;
    found.keyHard = (key & kHardBit) != 0 ? 1 : 0;
    found.keyReady = (key & kReadyBit) != 0 ? 1 : 0;
    found.record =
        recordAt<TypeTest>(testRecords_, testIndex_.value(*entry).value(), &found.version);
    return found;
}

namespace {

// The records a walk has read, let go a window at a time: their pages stay mapped until about a
// megabyte has been read and then go in a few calls, one per run of nearby pages. Memory holds
// the window and the lesson being written, never the base, without a call for every record.
class ReadRecords {
  public:
    void add(const kb::MappedFile& file, std::size_t offset, std::size_t length) {
        read_.push_back({&file, offset, offset + length});
        bytes_ += length;
    }
    // Between lessons: nothing read is in use then.
    void releaseWhenFull() {
        if (bytes_ < kWindow) return;
        std::sort(read_.begin(), read_.end(), [](const Range& a, const Range& b) {
            return std::tie(a.file, a.begin) < std::tie(b.file, b.begin);
        });
        Range run = read_.front();
        for (const Range& r : read_) {
            if (r.file == run.file && r.begin <= run.end + kGap) {
                run.end = std::max(run.end, r.end);
                continue;
            }
            run.file->release(run.begin, run.end - run.begin);
            run = r;
        }
        run.file->release(run.begin, run.end - run.begin);
        read_.clear();
        bytes_ = 0;
    }

  private:
    static constexpr std::size_t kWindow = std::size_t{1} << 20;
    // Pages between two records read this close together go with them.
    static constexpr std::size_t kGap = std::size_t{64} << 10;
    struct Range {
        const kb::MappedFile* file;
        std::size_t begin;
        std::size_t end;
    };
    std::vector<Range> read_;
    std::size_t bytes_ = 0;
};

// The record an index entry points at, read in place; nullopt when it does not read.
template <typename View>
std::optional<View> viewAt(const std::optional<kb::MappedFile>& records, std::uint32_t offset,
                           ReadRecords& read) {
    if (!records || offset >= records->size()) return std::nullopt;
    le::Reader in(records->data() + offset, records->size() - offset);
    View view;
    const bool whole = view.read(in);
    read.add(*records, offset, in.ok() ? in.position() : records->size() - offset);
    if (!whole) return std::nullopt;
    return view;
}

}  // namespace

void StoredBase::walk(const Visitor& visit, std::vector<std::string>& damage) const {
    const auto path = [](std::initializer_list<const std::string*> names) {
        std::string out;
        for (const std::string* name : names) {
            if (!out.empty()) out += " / ";
            out += storedToUtf8(*name);
        }
        return out;
    };
    // One lesson object for the whole walk, so that its list of tests is allocated once.
    WalkedLesson lesson;
    ReadRecords read;
    const kb::EntriesByCode lessonEntries = LessonStore::entriesByCode(lessonIndex_);
    const kb::EntriesByCode testEntries = TestStore::entriesByCode(testIndex_);
    for (int s = 0; s < kSubjectSlots; ++s) {
        const CatalogueCode subjectCode = childCode(Level::Subject, kNoCode, s);
        const std::string subject = catalogue_.subjectName(subjectCode);
        if (subject.empty()) continue;
        visit.subject(subject);
        for (int t = 0; t < kSlots; ++t) {
            const CatalogueCode topicCode = childCode(Level::Topic, subjectCode, t);
            const std::string topic = catalogue_.topicName(topicCode);
            if (topic.empty()) continue;
            visit.topic(topic);
            for (int l = 0; l < kSlots; ++l) {
                const CatalogueCode lessonCode = childCode(Level::Lesson, topicCode, l);
                lesson.name = catalogue_.lessonName(lessonCode);
                if (lesson.name.empty()) continue;
                lesson.text.reset();
                lesson.tests.clear();
                if (const auto entry = lessonEntries.find(lessonCode)) {
                    lesson.text = viewAt<StoredLines>(lessonRecords_,
                                                      lessonIndex_.value(*entry).value(), read);
                    if (!lesson.text)
                        damage.push_back("урок «" + path({&subject, &topic, &lesson.name}) +
                                         "»: текст не читается");
                }
                for (int k = 0; k < kSlots; ++k) {
                    const CatalogueCode testCode = childCode(Level::Test, lessonCode, k);
                    WalkedTest test{catalogue_.testName(testCode), std::nullopt};
                    if (test.name.empty()) continue;
                    if (const auto entry = testEntries.find(testCode)) {
                        test.record = viewAt<StoredTestFields>(
                            testRecords_, testIndex_.value(*entry).value(), read);
                        if (test.record) {
                            // The flags a rating test goes by, as the authoring windows show
                            // them.
                            const std::uint32_t key = testIndex_.key(*entry).value();
                            test.record->hard = (key & kHardBit) != 0 ? 1 : 0;
                            test.record->ready = (key & kReadyBit) != 0 ? 1 : 0;
                        } else {
                            damage.push_back("тест «" +
                                             path({&subject, &topic, &lesson.name, &test.name}) +
                                             "»: запись не читается");
                        }
                    }
                    lesson.tests.push_back(std::move(test));
                }
                visit.lesson(lesson);
                read.releaseWhenFull();
            }
        }
    }
}

}  // namespace klio::kliokb::transfer
