// The widget boundary: 1251 bytes to QString and back, and names with ё through the data layer.
#include "gui/codec.h"

#include <gtest/gtest.h>

#include "common/codepage.h"
#include "kb/catalogue.h"
#include "register/register.h"
#include "tests/support/base_dir.h"
#include "tests/support/recorders.h"
#include "tests/support/tempdir.h"

namespace klio::gui {
namespace {

TEST(CodecTest, EveryCp1251CharacterRoundTripsAndYoIsKept) {
    // Every byte from 1 to 255 that maps to a character must survive fromAnsi followed by toAnsi;
    // byte 0 is left out.
    for (int b = 1; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        if (cp::cp1251ToUnicode(static_cast<std::uint8_t>(b)) == U'\uFFFD') continue;  // unused
        EXPECT_EQ(toAnsi(fromAnsi(byte)), byte) << b;
    }
    // The 1251 bytes for Ё and ё must give those letters in both directions.
    EXPECT_EQ(fromAnsi("\xA8\xEB\xEA\xE0 \xB8\xE6"), QStringLiteral("Ёлка ёж"));
    EXPECT_EQ(toAnsi(QStringLiteral("Ёлка ёж")), "\xA8\xEB\xEA\xE0 \xB8\xE6");
    EXPECT_EQ(toAnsi(QStringLiteral("✓ ok")), "? ok") << "what 1251 cannot hold becomes ?";
}

// Both editions over the same files in a fresh directory.
class AnsiCatalogueTest : public testing::BaseDirTest {
  protected:
    // The recorders collect notices and refreshes, so a test can check that no notice was raised.
    testing::RecordingNotices notices;
    testing::RecordingRefresh refresh;
    ProgramState state;
    // The desktop context converts through the ANSI codec and the text-mode one through identity;
    // both reach the same files in this directory.
    KbContext desktop{notices, refresh, state, TextCodec::ansi(), kb::systemEnv(), here()};
    KbContext textmode{notices, refresh, state, TextCodec::identity(), kb::systemEnv(), here()};
};

TEST_F(AnsiCatalogueTest, ANameWithYoTypedInAWidgetIsStoredIn866AndReadBack) {
    Catalogue desktopCatalogue("predmets.txt", desktop);
    Catalogue textCatalogue("predmets.txt", textmode);
    const QString typed = QStringLiteral("Ёмкость и ёлочные гирлянды");
    // The first subject added gets index 0.
    ASSERT_EQ(desktopCatalogue.addSubject(toAnsi(typed)), 0);
    EXPECT_EQ(fromAnsi(desktopCatalogue.subjectName(code::make(0))), typed);
    EXPECT_EQ(textCatalogue.subjectName(code::make(0)), cp::utf8ToCp866(typed.toStdString()))
        << "the text-mode edition reads the same name";
    EXPECT_TRUE(notices.seen.empty());
}

TEST_F(AnsiCatalogueTest, AGroupAndAStudentWithYoReadTheSameInBothEditions) {
    // Both registers open the same jurnal.txt, one through each context.
    Register desktopJournal("jurnal.txt", desktop);
    Register textJournal("jurnal.txt", textmode);
    const QString group = QStringLiteral("Ёжики-2");
    const QString pupil = QStringLiteral("Фёдоров Пётр");
    ASSERT_EQ(desktopJournal.addGroup(toAnsi(group)), 0);
    // The first student in group 0 gets index 0 and is read back as student::make(0, 0).
    ASSERT_EQ(desktopJournal.addStudent(student::make(0), toAnsi(pupil)), 0);
    EXPECT_EQ(textJournal.groupName(student::make(0)), cp::utf8ToCp866(group.toStdString()));
    EXPECT_EQ(textJournal.studentName(student::make(0, 0)), cp::utf8ToCp866(pupil.toStdString()));
    // And the other way: written in 866 by the text-mode edition, shown by the desktop one.
    ASSERT_TRUE(textJournal.setStudentName(student::make(0, 1), cp::utf8ToCp866("Ёлкин")));
    EXPECT_EQ(fromAnsi(desktopJournal.studentName(student::make(0, 1))), QStringLiteral("Ёлкин"));
    EXPECT_TRUE(notices.seen.empty());
}

}  // namespace
}  // namespace klio::gui
