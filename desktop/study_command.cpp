#include "desktop/study_command.h"

#include "app/study.h"

namespace klio::desktop {

void StudyCommand::run() {
    const app::StudyPlan plan = app::planStudy(session_.kb, session_.state.currentCode);
    if (plan.refusal == app::StudyPlan::Refusal::NotReady) {
        session_.messages.show({QStringLiteral("Этот урок пока не готов к встрече с Вами"),
                                QStringLiteral("К сведению..."), WinIcon::Information});
        return;
    }
    if (plan.refusal == app::StudyPlan::Refusal::NothingChosen) {
        session_.messages.show({QStringLiteral("Не задан вид работы или предметная область"),
                                QStringLiteral("Конкретизируйте выбор"), WinIcon::Exclamation});
        return;
    }
    if (plan.lessons.empty()) return;
    if (!viewers_.available()) {
        session_.messages.show({QStringLiteral("Программа просмотра уроков \"viewer\" не найдена"),
                                std::nullopt, WinIcon::Stop});
        return;
    }
    const LessonStore store = session_.kb.lessonStore();
    for (const CatalogueCode lesson : plan.lessons) {
        const auto lines = store.lessonText(lesson);
        if (!lines) continue;  // the store has reported it
        const auto file = files_.write(session_.kb.catalogue().lessonName(lesson), *lines);
        if (!file || !viewers_.show(QString::fromStdString(*file))) {
            session_.messages.show(
                {QStringLiteral("Урок не удалось показать: нет места для его файла или "
                                "программа просмотра не запускается"),
                 std::nullopt, WinIcon::Stop});
            return;
        }
    }
}

}  // namespace klio::desktop
