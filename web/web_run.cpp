/*
 * WebRun moves one browser's test through its steps. A rating run starts by choosing a group and
 * then a student; a self-test starts at the wish for hard or easy tests. Drawn tests then
 * alternate between answering and verdict until the run's tests are used up and the mark is taken.
 * The choosing and answering methods act only at their own step, and every step change renews the
 * token.
 */
#include "web/web_run.h"

#include "web/served_base.h"

namespace klio::web {

WebRun::WebRun(ServedBase& base, kb::Directory dir, CatalogueCode lesson, bool rating,
               const Clock& clock, app::RandomSource& random)
    : base_(base),
      clock_(clock),
      random_(random),
      kb_(app::Edition::Desktop, notices_, refresh_, state_, base.env(), std::move(dir)),
      selection_(kb_, app::kDesktopFieldBase),
      run_(kb_, rating),
      rating_(rating),
      lesson_(lesson),
      step_(rating ? Step::Group : Step::Wish) {
    state_.currentCode = lesson;
    state_.workMode = rating ? kModeRating : kModeSelfTest;
    renew();
}

void WebRun::renew() {
    constexpr std::size_t kTokenBytes = 16;
    // 16 random bytes make a 32-digit token; the token is empty when the kernel gives no
    // randomness.
    token_ = randomHex(kTokenBytes);
}

std::vector<std::string> WebRun::groups() {
    return selection_.names(Level::Group);
}

std::vector<std::string> WebRun::students() {
    return selection_.names(Level::Student);
}

bool WebRun::chooseGroup(int slot) {
    if (step_ != Step::Group || slot < 0 || slot >= kSlots) return false;
    const auto names = groups();
    if (isBlankName(names[static_cast<std::size_t>(slot)])) return false;
    selection_.clearFrom(Level::Group);
    selection_.setSlot(Level::Group, slot);
    step_ = Step::Student;
    renew();
    return true;
}

bool WebRun::chooseStudent(int slot) {
    if (step_ != Step::Student || slot < 0 || slot >= kSlots) return false;
    const auto names = students();
    if (isBlankName(names[static_cast<std::size_t>(slot)])) return false;
    selection_.setSlot(Level::Student, slot);
    // A student refused by checkStudent leaves the step at Student, with the slot already set.
    if (run_.checkStudent()) return false;
    step_ = Step::Wish;
    renew();
    return true;
}

void WebRun::wish(bool hard) {
    if (step_ != Step::Wish) return;
    renew();
    // The lesson was checked when the run began; a lesson gone meanwhile has no tests left.
    if (run_.prepare(hard)) {
        step_ = Step::TooFewTests;
        return;
    }
    drawNext();
}

void WebRun::drawNext() {
    test_ = run_.draw(random_);
    attempt_.emplace(kb_, test_);
    started_ = clock_.now();
    ticks_ = 0;
    draft_.clear();
    ++drawn_;
    step_ = Step::Answering;
}

void WebRun::catchUp() {
    if (step_ != Step::Answering || !attempt_->counting()) return;
    const auto elapsed = clock_.now() - started_;
    const long limit = attempt_->record().time;
    long due = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    // Within the grace the last second is not yet counted down: the answer is in time.
    if (elapsed <= std::chrono::seconds(limit) + kGrace) due = std::min(due, limit - 1);
    while (ticks_ < due && attempt_->counting()) {
        attempt_->tick();
        ++ticks_;
    }
    // Ticking may end the attempt's answering stage; the run then moves to Verdict without an
    // answer.
    if (attempt_->stage() != app::Attempt::Stage::Answering) {
        step_ = Step::Verdict;
        renew();
    }
}

bool WebRun::takeHint(std::string draft) {
    catchUp();
    if (step_ != Step::Answering || !attempt_->takeHint()) return false;
    draft_ = std::move(draft);
    renew();
    return true;
}

void WebRun::answer(const std::string& typed) {
    catchUp();
    if (step_ != Step::Answering) return;
    attempt_->check(typed);
    step_ = Step::Verdict;
    renew();
}

void WebRun::next() {
    if (step_ != Step::Verdict) return;
    renew();
    // drawn_ counts the tests drawn. Once it reaches kTestsPerRun, the attempt is dropped and
    // finish yields the mark.
    if (drawn_ < app::TestRun::kTestsPerRun) {
        drawNext();
        return;
    }
    attempt_.reset();
    mark_ = run_.finish();
    step_ = Step::Done;
}

}  // namespace klio::web
