// Two programs rate one student at once, on different lessons: each read-change-write of the
// marks block holds the register's lock, so no mark is lost.

#include <thread>
#include <vector>

#include "register_fixture.h"

namespace klio {
namespace {

class SharedRegisterTest : public testing::RegisterTest {};

TEST_F(SharedRegisterTest, RatingsOfOneStudentAtOnceKeepEveryMark) {
    ASSERT_EQ(journal().addGroup("G"), 0);
    ASSERT_EQ(journal().addStudent(student::make(0), "S"), 0);
    constexpr int kRaters = 8, kSlots = 15;
    auto markFor = [](int subject, int topic, int lesson) {
        return 1 + (subject + topic + lesson) % 3;  // never 0, so a lost mark shows
    };
    std::vector<std::thread> raters;
    std::vector<int> failed(kRaters, 0);
    for (int r = 0; r < kRaters; ++r) {
        raters.emplace_back([this, r, &failed, markFor] {
            testing::RecordingNotices quiet;
            testing::RecordingRefresh none;
            ProgramState own;
            Register journal("jurnal.txt",
                             {quiet, none, own, TextCodec::identity(), kb::systemEnv(), here()});
            // Each rater its own subject, every lesson once: all in one marks block.
            for (int t = 0; t < kSlots; ++t)
                for (int l = 0; l < kSlots; ++l)
                    if (!journal.setMark(student::make(0, 0), code::make(r, t, l),
                                         markFor(r, t, l)))
                        ++failed[r];
        });
    }
    for (auto& t : raters) t.join();
    EXPECT_EQ(failed, std::vector<int>(kRaters, 0));
    int lost = 0;
    for (int r = 0; r < kRaters; ++r)
        for (int t = 0; t < kSlots; ++t) {
            const std::uint32_t word = markWord(0, 0, r, t);
            for (int l = 0; l < kSlots; ++l)
                if (((word >> (2 * l)) & 3u) != static_cast<std::uint32_t>(markFor(r, t, l)))
                    ++lost;
        }
    EXPECT_EQ(lost, 0);
}

}  // namespace
}  // namespace klio
