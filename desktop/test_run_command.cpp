#include "desktop/test_run_command.h"

namespace klio::desktop {

void TestRunCommand::run(bool rating) {
    app::TestRun testRun(session_.kb, rating);
    if (testRun.checkStudent()) {
        session_.messages.show(
            {QStringLiteral("Выберите группу и себя в группе для тестирования на оценку с "
                            "занесением в журнал"),
             QString(), WinIcon::Stop});
        return;
    }
    const bool hard =
        session_.messages.show({QStringLiteral("Нажмите Yes для тестирования на 5,иначе - No"),
                                QStringLiteral("Желаемая оценка"), WinIcon::Question,
                                gui::Buttons::YesNoLatin}) == gui::Answer::Yes;
    const auto refusal = testRun.prepare(hard);
    if (refusal == app::TestRun::Refusal::NoLesson) return;
    if (refusal == app::TestRun::Refusal::TooFewTests) {
        session_.messages.show(
            {QStringLiteral("Отсутствует необходимое количество тестов по этому уроку"),
             QStringLiteral("Дефицит"), WinIcon::Exclamation});
        return;
    }
    for (int i = 0; i < app::TestRun::kTestsPerRun; ++i) {
        ShowTest answer(session_, testRun.draw(random_), parent_, clock_);
        answer.exec();
    }
    const int mark = testRun.finish();
    session_.messages.show({QString::fromStdString(testRun.markText(mark)), QString(),
                            testRun.markLost() ? WinIcon::Exclamation : WinIcon::Information});
}

}  // namespace klio::desktop
