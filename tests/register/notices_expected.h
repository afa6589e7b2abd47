/*
 * Each constant is a whole Notice that the tests compare by equality with what RecordingNotices
 * saw. A change to any field (the title, either text, the optional fourth field or the icon) must
 * therefore be made here as well. Where the two texts differ, the editions word the same refusal
 * differently.
 */
#pragma once
// The register's and the report's messages as the user sees them, in both editions' words.

#include "common/notices.h"

namespace klio::testing {

// The three open failures of jurnal.txt share one text and differ only in title and icon. The
// failure table expects kOpenForNames from name reads and addGroup, kOpenForRename from the two
// renames, and kOpenForMarks from markOf and setMark. The operations that change the file wrap the
// notice with a cause.
inline const Notice kOpenForNames{"Сообщение", "Не могу открыть файл jurnal.txt",
                                  "Не могу открыть файл jurnal.txt", std::nullopt,
                                  WinIcon::Exclamation};
inline const Notice kOpenForRename{"Сообщение", "Не могу открыть файл jurnal.txt",
                                   "Не могу открыть файл jurnal.txt", std::nullopt, WinIcon::Stop};
inline const Notice kOpenForMarks{"Внимание!", "Не могу открыть файл jurnal.txt",
                                  "Не могу открыть файл jurnal.txt", std::nullopt,
                                  WinIcon::Exclamation};
// Expected when the register file is there but cannot be opened at construction, or when
// createEmpty cannot make it.
inline const Notice kCannotOpenRegister{"Внимание!", "Невозможно открыть файл журнала",
                                        "Невозможно открыть файл журнала", std::nullopt,
                                        WinIcon::Exclamation};
// The two texts differ here, so the editions word this refusal differently.
inline const Notice kStudentWithoutGroup{
    "Внимание!", "Вы пытаетесь выбрать студента при невыбранной группе",
    "Выбор студента доступен после выбора группе", std::nullopt, WinIcon::Stop};
// Refusal of setGroupName and setStudentName for a name past the field width; unlike most notices
// here, its fourth field is set.
inline const Notice kNameTooLong{"Сообщение", "Слишком длинное имя", "Слишком длинное имя",
                                 "Сообщение", WinIcon::Stop};
// Refusal of addGroup for an empty name or one past 15 characters; the set operations use
// kNameTooLong instead.
inline const Notice kBadGroupName{"Внимание!", "Слишком короткое или длинное имя группы",
                                  "Слишком короткое или длинное имя группы", std::nullopt,
                                  WinIcon::Stop};
inline const Notice kDuplicateGroup{"Сообщение", "Больше фантазии! Группа с таким именем уже есть",
                                    "Дублированное название группы", std::nullopt,
                                    WinIcon::Information};
// Shown by addGroup when all 15 group slots look taken, including when damaged bytes make every
// slot look occupied.
inline const Notice kGroupsFull{"Внимание!", "Больше групп добавить нельзя",
                                "Больше групп добавить нельзя", "Переполнение",
                                WinIcon::Information};
inline const Notice kAddStudentNoGroup{"Внимание!", "Не выбрана группа", "Не выбрана группа",
                                       std::nullopt, WinIcon::Stop};
inline const Notice kBadStudentName{"Сообщение", "Слишком короткое или длинное имя студента",
                                    "Слишком короткое или длинное имя студента", std::nullopt,
                                    WinIcon::Stop};
inline const Notice kDuplicateStudent{
    "Сообщение", "Больше фантазии! Студент с таким именем уже есть", "Дублированное имя студента",
    std::nullopt, WinIcon::Information};
inline const Notice kStudentsFull{"Сообщение", "Больше студентов добавить нельзя",
                                  "Больше студентов добавить нельзя", "Группа переполнена",
                                  WinIcon::Information};
inline const Notice kDeleteGroupNoGroup{"Сообщение", "Не выбрана группа", "Не выбрана группа",
                                        std::nullopt, WinIcon::Exclamation};
inline const Notice kGroupNotEmpty{"Внимание!", "Сначала удалите из группы всех студентов",
                                   "Сначала удалите из группы всех студентов", std::nullopt,
                                   WinIcon::Information};
inline const Notice kNoStudentChosen{"Сообщение", "Не выбран студент", "Не выбран студент",
                                     std::nullopt, WinIcon::Exclamation};
// The last two notices are the progress report's, not the register's own operations'.
inline const Notice kReportNoStudent{
    "Внимание!", "Сначала выберите имя студента и предметную область",
    "Вывод журнала доступен после выбора предметной области и студента", std::nullopt,
    WinIcon::Exclamation};
inline const Notice kReportBadQuery{"Внимание!", "Ошибка в запросе оценки",
                                    "Ошибка в запросе оценки", std::nullopt, WinIcon::Stop};

}  // namespace klio::testing
