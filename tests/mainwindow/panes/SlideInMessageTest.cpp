// Slide-in messages on a real pane with the message loop running: the layout, the
// callbacks, the ways a message goes away, and a parent that goes away under it.

#include "mainwindow/SplitComponent.h"
#include "mainwindow/panes/SlideInMessageComponent.h"

#include "MessagePump.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

namespace
{
using kvtest::pump;
using kvtest::pumpUntil;

struct SlideInFixture : public ::testing::Test
{
    juce::Component pane;

    SlideInFixture()   { pane.setSize (400, 500); }
    ~SlideInFixture() override   { closeSlideInMessages(); pump (20); }

    SlideInMessageComponent* show (std::function<void()> next, std::function<void (bool)> noMore,
                                   const juce::String& message = "A short hint.", int slideMs = 100)
    {
        showSlideInMessage (&pane, "KV Hint", message, new juce::DrawableRectangle(), std::move (next),
                            std::move (noMore), "Next", "No more hints", false, slideMs);
        return SlideInMessageComponent::getOpenMessages().getLast();
    }

    static int numOpen()   { return SlideInMessageComponent::getOpenMessages().size(); }
};

void click (juce::Component* c)
{
    ASSERT_NE (c, nullptr);
    dynamic_cast<juce::Button&> (*c).triggerClick();
}
} // namespace

TEST_F (SlideInFixture, SlidesUpFromTheBottomEdgeAndSizesToItsText)
{
    auto* shortOne = show ([] {}, [] (bool) {});
    ASSERT_NE (shortOne, nullptr);
    EXPECT_EQ (shortOne->getParentComponent(), &pane);
    EXPECT_EQ (shortOne->getY(), pane.getHeight());   // starts just below the edge
    EXPECT_EQ (shortOne->getX(), 1);
    EXPECT_EQ (shortOne->getWidth(), 398);

    ASSERT_TRUE (pumpUntil ([&] { return shortOne->getBottom() == pane.getHeight(); }));
    EXPECT_EQ (shortOne->findControl ("lblTitle")->getBounds(), juce::Rectangle<int> (32, 0, 398 - 64, 32));
    EXPECT_EQ (shortOne->findControl ("btnClose")->getBounds(), juce::Rectangle<int> (398 - 26, 4, 24, 24));
    EXPECT_EQ (shortOne->findControl ("btnMore")->getY(), shortOne->getHeight() - 22);

    // A longer text makes a taller panel; all texts fit (the title, 32 and the lines).
    juce::String longText;
    for (int i = 0; i < 12; ++i)
        longText << "A hint that goes on for several lines to see the panel grow with it. ";
    auto* longOne = show ([] {}, [] (bool) {}, longText);
    EXPECT_GT (longOne->getHeight(), shortOne->getHeight() + 60);
    EXPECT_EQ (numOpen(), 2);

    ASSERT_TRUE (pumpUntil ([&] { return longOne->getBottom() == pane.getHeight(); }));
    kvtest::saveScreenshot (*longOne, "slide-in-hint");
}

TEST_F (SlideInFixture, MissingCallbacksHideTheirControls)
{
    struct Case { bool next, noMore; };
    for (auto c : { Case { true, true }, Case { false, true }, Case { true, false }, Case { false, false } })
    {
        auto* m = show (c.next ? std::function<void()> ([] {}) : nullptr,
                        c.noMore ? std::function<void (bool)> ([] (bool) {}) : nullptr);
        EXPECT_EQ (m->findControl ("btnMore")->isVisible(), c.next);
        EXPECT_EQ (m->findControl ("tglNoMoreMessages")->isVisible(), c.noMore);
        EXPECT_EQ (m->findControl ("new label")->isVisible(), c.noMore);
        EXPECT_TRUE (m->findControl ("btnClose")->isVisible());
        closeSlideInMessages();
        EXPECT_EQ (numOpen(), 0);
    }
}

TEST_F (SlideInFixture, EveryButtonClosesTheMessageAfterItsCallback)
{
    int nexts = 0;
    std::vector<bool> switches;

    // The switch reports its new state and closes the message in the same click.
    show ([&] { ++nexts; }, [&] (bool on) { switches.push_back (on); });
    click (SlideInMessageComponent::getOpenMessages()[0]->findControl ("tglNoMoreMessages"));
    ASSERT_TRUE (pumpUntil ([] { return numOpen() == 0; }));
    EXPECT_EQ (switches, std::vector<bool> { true });
    EXPECT_EQ (nexts, 0);

    // "Next" whose callback shows the next message: the old one goes, the new one stays.
    show ([&] { ++nexts; show ([] {}, nullptr, "The next one."); }, nullptr);
    auto* first = SlideInMessageComponent::getOpenMessages()[0];
    click (first->findControl ("btnMore"));
    ASSERT_TRUE (pumpUntil ([&] { return ! SlideInMessageComponent::getOpenMessages().contains (first); }));
    EXPECT_EQ (nexts, 1);
    EXPECT_EQ (numOpen(), 1);

    click (SlideInMessageComponent::getOpenMessages()[0]->findControl ("btnClose"));
    ASSERT_TRUE (pumpUntil ([] { return numOpen() == 0; }));
    EXPECT_EQ (nexts, 1);

    // The image that slides out is not a panel and leaves the pane when done.
    ASSERT_TRUE (pumpUntil ([&] { return pane.getNumChildComponents() == 0; }));
}

TEST_F (SlideInFixture, ResizingOrDeletingTheParentRemovesTheMessage)
{
    show ([] {}, nullptr);
    pump (20);
    pane.setSize (380, 500);
    EXPECT_EQ (numOpen(), 0);
    EXPECT_EQ (pane.getNumChildComponents(), 0);   // no animation on a resize

    // A parent deleted halfway through the slide-in takes its message with it.
    {
        auto parent = std::make_unique<juce::Component>();
        parent->setSize (300, 300);
        showSlideInMessage (parent.get(), "T", "M", nullptr, [] {}, nullptr, "Next", "", false, 1000);
        pump (100);
        EXPECT_EQ (numOpen(), 1);
        parent.reset();
        EXPECT_EQ (numOpen(), 0);
    }
    pump (1100);   // the animator's time runs out on nothing

    // Closing all while one slides out through a parent that then goes away.
    {
        auto parent = std::make_unique<juce::Component>();
        parent->setSize (300, 300);
        showSlideInMessage (parent.get(), "T", "M", nullptr, nullptr, nullptr, "", "", false, 100);
        pump (50);
        closeSlideInMessages();
        parent.reset();
        pump (400);
    }

    // No parent: nothing is shown (and the icon is not leaked).
    showSlideInMessage (nullptr, "T", "M", new juce::DrawableRectangle(), nullptr, nullptr, "", "", false);
    EXPECT_EQ (numOpen(), 0);
}

TEST (SlideInMessage, ANarrowPaneInASplitIsWidenedFirst)
{
    juce::Component left, right, holder;
    SplitComponent split (&left, &right, 4, 360);
    holder.setSize (900, 500);
    holder.addAndMakeVisible (split);
    split.setSplitPosition (200);
    ASSERT_EQ (left.getWidth(), 200);

    showSlideInMessage (&left, "T", "M", nullptr, nullptr, nullptr, "", "", false, 50);
    EXPECT_EQ (left.getWidth(), 250);
    ASSERT_EQ (SlideInMessageComponent::getOpenMessages().size(), 1);
    EXPECT_EQ (SlideInMessageComponent::getOpenMessages()[0]->getWidth(), 248);

    // A wide enough pane is left alone.
    closeSlideInMessages();
    split.setSplitPosition (300);
    showSlideInMessage (&left, "T", "M", nullptr, nullptr, nullptr, "", "", false, 50);
    EXPECT_EQ (left.getWidth(), 300);
    closeSlideInMessages();
    kvtest::pump (300);
}
