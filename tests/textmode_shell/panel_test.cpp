// The panel's layout, its locked and unlocked groups, the password line, Esc and Alt-X, help
// and the end of the run.

#include <algorithm>

#include "kb/lessonstore.h"
#include "kb/stringarray.h"
#include "panel_fixture.h"

namespace klio::textmode::test {
namespace {

using namespace tui;

// The whole panel as the user sees it: every control at its place with its words, which are
// shown while locked, the focus and the colours. The golden files are the screens as reviewed.
TEST_F(PanelTest, TheLockedPanelAtStart) {
    EXPECT_TRUE(screenMatches("panel_locked"));
}

TEST_F(PanelTest, TheUnlockedPanelWithAListOpen) {
    unlock();
    add(Level::Subject, "Физика");
    add(Level::Subject, "Химия");
    panel().showList(Level::Subject);
    // Two subjects are added while unlocked and then listed, so the golden screen shows the
    // unlocked controls and a filled list.
    EXPECT_TRUE(screenMatches("panel_unlocked_subjects"));
}

TEST_F(PanelTest, TheRegisterGroupsListedWhileLocked) {
    // Listing groups works while the panel is still locked.
    TEvent e = TEvent::command(cmPickGroup);
    panel().handleEvent(e);
    EXPECT_TRUE(screenMatches("panel_locked_groups"));
}

TEST_F(PanelTest, StartsLockedWithNothingChosenUnderItsTitle) {
    // The panel spans 80 columns by 23 rows from the top corner and has no view flags.
    EXPECT_EQ(panel().getBounds(), TRect(0, 0, 80, 23));
    EXPECT_EQ(panel().flags, 0);
    EXPECT_EQ(state.currentCode, kNoCode);
    EXPECT_EQ(state.currentStudent, kNoStudent);
    EXPECT_EQ(state.currentField, 0);
    EXPECT_FALSE(panel().devLock().unlocked());
    EXPECT_EQ(panel().modeButtons().getData(), 0);
    // The list starts with one empty row, not with no rows.
    EXPECT_EQ(rows(), std::vector<std::string>{""});
    const std::string screen = screenText();
    EXPECT_NE(screen.find("Пульт управления разработкой"), std::string::npos);
    EXPECT_NE(screen.find("Изучение"), std::string::npos);
    EXPECT_EQ(screen.find("Дoбавить"), std::string::npos);
}

TEST_F(PanelTest, TabNeverReachesTheHiddenControls) {
    std::vector<TView*> reached;
    // Forty Tab steps go round the panel more than once, so every control Tab can reach shows up
    // in reached.
    for (int i = 0; i < 40; ++i) {
        panel().selectNext(true);
        reached.push_back(panel().current());
    }
    // These indices are the controls of the unlocked group, hidden at start.
    for (std::size_t i : {7u, 13u, 19u, 20u, 21u})
        EXPECT_EQ(std::count(reached.begin(), reached.end(), panel().children()[i]), 0) << i;
}

// ---- password line ---------------------------------------------------------------------------

TEST_F(PanelTest, PasswordLineShowsStarsAndKeepsTheTextHidden) {
    TPasswordLine& line = panel().passwordLine();
    typeInto(line, "abc");
    // getData returns the typed text, while the base class's getData holds what is drawn, one star
    // per character.
    EXPECT_EQ(line.getData(), "abc");
    EXPECT_EQ(line.TInputLine::getData(), "***");
    EXPECT_NE(screenText().find("***"), std::string::npos);
    EXPECT_EQ(screenText().find("abc"), std::string::npos);

    keyInto(line, kbBack);
    EXPECT_EQ(line.getData(), "ab");
    EXPECT_EQ(line.TInputLine::getData(), "**");
    keyInto(line, kbLeft);  // works as Backspace
    EXPECT_EQ(line.getData(), "a");
    EXPECT_EQ(line.TInputLine::getData(), "*");
    // None of these editing keys changes the password line.
    for (std::uint16_t ignored : {kbHome, kbEnd, kbIns, kbDel, kbRight}) keyInto(line, ignored);
    typeInto(line, "Я");
    // A Cyrillic letter is one CP866 byte, so it adds one star.
    EXPECT_EQ(line.getData(), "a" + cp("Я"));
    EXPECT_EQ(line.TInputLine::getData(), "**");
    keyInto(line, kbBack);
    keyInto(line, kbBack);
    keyInto(line, kbBack);  // nothing left to remove
    EXPECT_EQ(line.getData(), "");
    EXPECT_EQ(line.TInputLine::getData(), "");
}

TEST_F(PanelTest, PasswordLineKeepsTheFirst120Characters) {
    TPasswordLine& line = panel().passwordLine();
    typeInto(line, std::string(119, 'x') + "yz");
    EXPECT_EQ(line.getData(), std::string(119, 'x') + "y");
    // The line takes no more than 120 characters, so the final z is dropped.
    EXPECT_EQ(line.TInputLine::getData(), std::string(120, '*'));
}

TEST_F(PanelTest, OnlySixCharactersAreCheckedAndAWrongOneEmptiesTheLine) {
    struct Case {
        const char* typed;
        bool unlocks;
        const char* starsLeft;
    };
    const Case cases[] = {
        {"52947", false, "*****"},      // too short: nothing happens
        {"5294710", false, "*******"},  // too long: nothing happens
        {"529472", false, ""},          // wrong: the line is emptied
        {"529471", true, ""},           // right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case gets a new app and state, so an earlier unlock does not carry over.
        startApp();
        state = ProgramState{};
        panel().passwordLine().setData("");
        typeInto(panel().passwordLine(), c.typed);
        keyInto(panel().passwordLine(), kbEnter);
        EXPECT_EQ(panel().devLock().unlocked(), c.unlocks);
        EXPECT_EQ(panel().passwordLine().TInputLine::getData(), c.starsLeft);
        // No case raises a notice; a wrong password only empties the line.
        EXPECT_TRUE(notices.seen.empty());
    }
}

TEST_F(PanelTest, ThePasswordButtonSubmitsToo) {
    typeInto(panel().passwordLine(), "529471");
    TEvent e = TEvent::command(cmPassword);
    panel().handleEvent(e);
    // The panel consumes the command, so the event comes back cleared.
    EXPECT_EQ(e.what, evNothing);
    EXPECT_TRUE(panel().devLock().unlocked());
}

TEST_F(PanelTest, UnlockShowsTheHiddenGroupAndClearsEverything) {
    panel().showList(Level::Subject);
    panel().line(Level::Subject).setData("x");
    // Codes and a work mode set beforehand, to see which of them the unlock resets.
    state.currentCode = 0x0FFF;
    state.currentStudent = 0x01;
    state.workMode = 2;
    unlock();
    for (std::size_t i = 0; i < panel().children().size(); ++i) {
        // Indices 0 and 1 form the locked group, shown only while locked.
        const bool inUnlockedGroup = i == 7 || i == 13 || i == 19 || i == 20 || i == 21;
        const bool inLockedGroup = i == 0 || i == 1;
        if (inUnlockedGroup || inLockedGroup) {
            EXPECT_EQ(panel().children()[i]->visible(), inUnlockedGroup) << i;
        }
    }
    EXPECT_EQ(rows(), std::vector<std::string>{""});
    EXPECT_EQ(lineText(Level::Subject), "");
    EXPECT_EQ(state.currentCode, kNoCode);
    EXPECT_EQ(state.currentStudent, kNoStudent);
    // The work mode survives the unlock, and the field moves to Subject.
    EXPECT_EQ(state.workMode, 2);
    EXPECT_EQ(state.currentField, kFieldSubject);
    EXPECT_FALSE(state.reportShown);
}

TEST_F(PanelTest, LockHidesTheGroupAgainAndResetsTheChoice) {
    unlock();
    add(Level::Subject, "Физика");
    panel().modeButtons().setData(0);
    panel().lock();
    EXPECT_FALSE(panel().devLock().unlocked());
    EXPECT_FALSE(panel().children()[19]->visible());
    // The password line shows again once the panel is locked.
    EXPECT_TRUE(panel().passwordLine().visible());
    EXPECT_EQ(rows(), std::vector<std::string>{""});
    EXPECT_EQ(state.currentCode, kNoCode);
    EXPECT_EQ(state.currentStudent, kNoStudent);
    EXPECT_EQ(panel().modeButtons().getData(), 0);  // the mode buttons keep their value
    // Editing commands do nothing while locked, even when called directly.
    panel().showList(Level::Subject);
    panel().line(Level::Subject).setData(cp("Химия"));
    panel().addItem();
    panel().renameItem();
    panel().deleteItem();  // would otherwise ask for confirmation
    // Slot 1 stays free because the add was ignored.
    EXPECT_EQ(utf8(catalogue->subjectName(code::make(1))), "");
    EXPECT_EQ(utf8(catalogue->subjectName(code::make(0))), "Физика");
    EXPECT_TRUE(notices.seen.empty());
}

// ---- the application -------------------------------------------------------------------------

TEST_F(PanelTest, EscDoesNothingAndAltXEndsTheRun) {
    bool stillThere = false;
    // Two Esc presses leave the panel up; the callback checks its title on screen row 1.
    h->key(kbEsc).key(kbEsc).then(
        [&] { stillThere = h->line(1).find("Пульт управления разработкой") != std::string::npos; });
    h->key(kbAltX);
    h->key(kbF5);  // never reached: the run has ended
    EXPECT_EQ(app->run(), cmQuit);
    EXPECT_TRUE(stillThere);
    // F5 stays in the queue, which shows the run ended at Alt-X.
    EXPECT_EQ(h->pending(), 1u);
    // After the run the panel is still owned by the desktop.
    EXPECT_EQ(panel().owner(), app->desktop());
}

TEST_F(PanelTest, HotKeysReachTheirCommands) {
    h->key(getAltCode('T'));  // "~T~eма" with no subject chosen falls back to the subjects
    // The run ends with cmInputClosed once the scripted input is used up, since nothing quit it.
    EXPECT_EQ(app->run(), cmInputClosed);
    EXPECT_EQ(notices.texts(), std::vector<std::string>{"Нельзя выбирать тему раньше предмета"});
    EXPECT_EQ(state.currentField, kFieldSubject);
    EXPECT_EQ(rows().size(), 8u);
}

TEST_F(PanelTest, HelpFallsBackToTheInstalledGuide) {
    // The process id in the name keeps runs of the tests apart.
    const std::string guide = "/tmp/klio-shell-guide-" + std::to_string(::getpid()) + ".txt";
    std::ofstream(guide, std::ios::binary) << cp("Руководство\r\nвторая строка\r\n");
    // help.txt is absent from the temporary folder and the second path does not exist, so the
    // third entry, the guide, is shown.
    startApp({"help.txt", "/nonexistent/help.txt", guide});
    std::string shown;
    h->then([&] { shown = screenText(); }).key(kbEsc);
    panel().showHelp();
    // Removed before the checks, so a failing check does not leave the file behind.
    std::filesystem::remove(guide);
    EXPECT_NE(shown.find("Помощь"), std::string::npos);
    EXPECT_NE(shown.find("Руководство"), std::string::npos);
    EXPECT_NE(shown.find("вторая строка"), std::string::npos);
}

TEST_F(PanelTest, HelpPrefersTheKnowledgeBasesOwnGuide) {
    // A help.txt in the knowledge base folder wins over the later entries of the default list.
    std::ofstream("help.txt", std::ios::binary) << cp("Свой справочник\r\n");
    std::string shown;
    h->then([&] { shown = screenText(); }).key(kbEsc);
    TEvent e = TEvent::command(cmPanelHelp);
    panel().handleEvent(e);
    EXPECT_NE(shown.find("Свой справочник"), std::string::npos);
}

// ---- end of the run --------------------------------------------------------------------------

class EndOfRunTest : public PanelTest {
  protected:
    // A lesson saved twice: the lesson store holds one dead record.
    std::size_t buildLessonStore() {
        // Two appends under the same code leave the first record unreferenced by the saved index.
        LessonStore store = session->lessonStore();
        auto index = store.loadIndex();
        store.appendLesson(index, 0x000F, textToLines("first version"));
        store.appendLesson(index, 0x000F, textToLines("second version"));
        store.saveIndex(index);
        // Returns the store file's size before any compaction.
        return slurp("urok.txt").size();
    }
};

TEST_F(EndOfRunTest, DestroyingThePanelCompactsATouchedStore) {
    const std::size_t before = buildLessonStore();
    state.lessonsTouched = true;
    // Destroying the app destroys the panel, which compacts the stores marked as touched.
    app.reset();
    EXPECT_LT(slurp("urok.txt").size(), before);
    // Kept for the program to tell once the terminal is restored.
    EXPECT_EQ(session->compaction().lessons, CompactResult::Done);
    // tests stays false because testsTouched was never set.
    EXPECT_FALSE(session->compaction().tests);
}

TEST_F(EndOfRunTest, UntouchedStoresAreLeftAsTheyAre) {
    buildLessonStore();
    state.lessonsTouched = false;
    state.testsTouched = false;
    const std::string lessons = slurp("urok.txt");
    const std::string index = slurp("urok.spr");
    app.reset();
    EXPECT_EQ(slurp("urok.txt"), lessons);
    EXPECT_EQ(slurp("urok.spr"), index);
    // An untouched run creates no test store file.
    EXPECT_FALSE(std::filesystem::exists("test.txt"));
}

}  // namespace
}  // namespace klio::textmode::test
