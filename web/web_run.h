#pragma once
// One browser's self-test or rating test, step by step between requests: the student chosen
// from the register (rating test), the wish for a mark, then three drawn tests, each answered
// once against the server's clock, then the mark. Every rule is app/'s (the draw, the attempt,
// the score, the mark and the answer check); this class only keeps the run between pages.
// Every call, the constructor included, must be made inside the base's with().

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/attempt.h"
#include "app/knowledge_base.h"
#include "app/selection.h"
#include "app/test_run.h"
#include "web/sessions.h"

namespace klio::web {

class ServedBase;

// What the data layer reported during a request, shown on the page that answers it.
class NoticeLog final : public Notices {
  public:
    void report(const Notice& notice) override { notices_.push_back(notice); }
    std::vector<Notice> take() { return std::exchange(notices_, {}); }

  private:
    std::vector<Notice> notices_;
};

// The server's one generator, drawn from by the runs of many sessions at once.
class SharedRandom final : public app::RandomSource {
  public:
    explicit SharedRandom(app::RandomSource& source) : source_(source) {}
    int next() override {
        std::lock_guard lock(mutex_);
        return source_.next();
    }

  private:
    app::RandomSource& source_;
    std::mutex mutex_;
};

class WebRun {
  public:
    // The network's share of a time limit: an answer sent in the last second arrives in time.
    static constexpr std::chrono::seconds kGrace{1};

    enum class Step { Group, Student, Wish, TooFewTests, Answering, Verdict, Done };

    // `dir`: a handle of the base's directory.
    WebRun(ServedBase& base, kb::Directory dir, CatalogueCode lesson, bool rating,
           const Clock& clock, app::RandomSource& random);
    WebRun(const WebRun&) = delete;
    WebRun& operator=(const WebRun&) = delete;

    ServedBase& base() const { return base_; }
    app::KnowledgeBase& kb() { return kb_; }
    bool rating() const { return rating_; }
    CatalogueCode lesson() const { return lesson_; }
    Step step() const { return step_; }
    // The token the next form must carry: a new one after every step, so that a form sent
    // twice, or one from a page gone back to, changes nothing.
    const std::string& token() const { return token_; }

    // The register's groups, and the students of the chosen group (empty names: free slots).
    std::vector<std::string> groups();
    std::vector<std::string> students();
    // False when the slot holds no one.
    bool chooseGroup(int slot);
    bool chooseStudent(int slot);
    // Yes to "Желаемая оценка": the hard tests, for the mark 5.
    void wish(bool hard);

    // Brings the countdown up to the server's clock: past the limit and the grace the test is
    // timed out, whatever the page shows.
    void catchUp();
    // The current test (1..3) and its attempt; only while answering or after its verdict.
    int testNumber() const { return drawn_; }
    const app::Attempt& attempt() const { return *attempt_; }
    CatalogueCode testCode() const { return test_; }
    bool takeHint(std::string draft);
    // What the student had typed when he took the hint, to show it again (the edition's code
    // page).
    const std::string& draft() const { return draft_; }
    // `typed` in the edition's code page.
    void answer(const std::string& typed);
    // After a verdict: the next test, or the mark after the third.
    void next();
    int mark() const { return mark_; }
    std::string markText() const { return run_.markText(mark_); }

    std::vector<Notice> takeNotices() { return notices_.take(); }

  private:
    void renew();
    void drawNext();

    ServedBase& base_;
    const Clock& clock_;
    app::RandomSource& random_;
    ProgramState state_;
    NoticeLog notices_;
    NoRefresh refresh_;
    app::KnowledgeBase kb_;
    app::Selection selection_;
    app::TestRun run_;
    bool rating_;
    CatalogueCode lesson_;
    Step step_;
    std::string token_;
    std::optional<app::Attempt> attempt_;
    CatalogueCode test_ = kNoCode;
    Clock::TimePoint started_{};
    long ticks_ = 0;
    int drawn_ = 0;
    std::string draft_;
    int mark_ = 0;
};

}  // namespace klio::web
