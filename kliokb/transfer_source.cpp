#include "kliokb/transfer_source.h"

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
std::optional<Record> recordAt(const std::optional<kb::MappedFile>& records, std::uint32_t offset) {
    if (!records) return std::nullopt;
    return kb::RecordFiles::recordAt<Record>(*records, offset, TextCodec::identity());
}

// Loads the store's index first and maps its record file second: records are only appended,
// so every offset of the index read is inside the file mapped after it.
bool loadStore(const kb::StoreFiles& files, StreamNotices& notices, kb::Env& env,
               const kb::Directory& dir, TSpravDict& index,
               std::optional<kb::MappedFile>& records) {
    const int before = notices.count();
    kb::RecordFiles store(files, notices, env, dir);
    index = store.loadIndex();
    if (notices.count() != before) return false;
    records = store.openRecords();
    return true;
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
    found.offset = lessonIndex_.value(*entry).value();
    found.text = recordAt<TStringArray>(lessonRecords_, found.offset);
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
    found.offset = testIndex_.value(*entry).value();
    found.record = recordAt<TypeTest>(testRecords_, found.offset);
    return found;
}

void StoredBase::walk(const Visitor& visit, std::vector<std::string>& damage) const {
    const auto path = [](std::initializer_list<const std::string*> names) {
        std::string out;
        for (const std::string* name : names) {
            if (!out.empty()) out += " / ";
            out += storedToUtf8(*name);
        }
        return out;
    };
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
                TransferLesson lesson{catalogue_.lessonName(lessonCode), std::nullopt, {}, 0};
                if (lesson.name.empty()) continue;
                const StoredLesson text = this->lesson(lessonCode);
                lesson.text = text.text;
                if (text.indexed && !text.text)
                    damage.push_back("урок «" + path({&subject, &topic, &lesson.name}) +
                                     "»: текст не читается");
                for (int k = 0; k < kSlots; ++k) {
                    const CatalogueCode testCode = childCode(Level::Test, lessonCode, k);
                    TransferTest test{catalogue_.testName(testCode), std::nullopt, 0};
                    if (test.name.empty()) continue;
                    StoredTest stored = this->test(testCode);
                    if (stored.record) {
                        // The flags a rating test goes by, as the authoring windows show them.
                        stored.record->hard = stored.keyHard;
                        stored.record->ready = stored.keyReady;
                    } else if (stored.indexed) {
                        damage.push_back("тест «" +
                                         path({&subject, &topic, &lesson.name, &test.name}) +
                                         "»: запись не читается");
                    }
                    test.record = std::move(stored.record);
                    lesson.tests.push_back(std::move(test));
                }
                visit.lesson(std::move(lesson));
            }
        }
    }
}

}  // namespace klio::kliokb::transfer
