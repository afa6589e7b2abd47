/*
 * Builds the UTF-8 question asked when a draft's lesson or test changed in the store; the flag
 * only picks the opening noun.
 */
#include "app/draft_save.h"

namespace klio::app {

std::string changedQuestion(bool test) {
    const std::string what = test ? "Тест изменён" : "Урок изменён";
    return what +
           " в базе знаний после того, как вы его открыли (другим автором или в другом окне). "
           "Да - записать ваш текст поверх, Нет - оставить изменённый (ваш текст не будет "
           "сохранён), Отмена - вернуться в редактор.";
}

}  // namespace klio::app
