// The heading over a lesson's or a test's window, in each edition's code page.
#include "app/origin_text.h"

#include <gtest/gtest.h>

#include "tests/app/fixture.h"

namespace klio::app::test {
namespace {

class OriginTextTest : public AppTest, public ::testing::WithParamInterface<Edition> {};

TEST_P(OriginTextTest, NamesTheLevelsUnderTheirLabels) {
    open(GetParam());
    Catalogue& catalogue = kb->catalogue();
    const CatalogueCode subject = code::make(catalogue.addSubject(mem("Физика")));
    const CatalogueCode topic =
        code::make(code::subject(subject), catalogue.addTopic(subject, mem("Механика")));
    const CatalogueCode lesson = code::make(code::subject(topic), code::topic(topic),
                                            catalogue.addLesson(topic, mem("Кинематика")));
    struct Case {
        Origin origin;
        const char* text;
    };
    const Case cases[] = {
        {Origin::Topic, "Предмет:Физика\nТема:Механика"},
        {Origin::AlignedTopic, "Предмет:Физика\nТема   :Механика"},
        {Origin::Lesson, "Предмет:Физика\nТема:Механика\nУрок:Кинематика"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8(originText(catalogue, kb->codec(), lesson, c.origin)), c.text);
    }
    // A free slot leaves its name empty and the labels in place.
    EXPECT_EQ(utf8(originText(catalogue, kb->codec(), topic, Origin::Lesson)),
              "Предмет:Физика\nТема:Механика\nУрок:");
}

INSTANTIATE_TEST_SUITE_P(BothEditions, OriginTextTest,
                         ::testing::Values(Edition::Text, Edition::Desktop));

}  // namespace
}  // namespace klio::app::test
