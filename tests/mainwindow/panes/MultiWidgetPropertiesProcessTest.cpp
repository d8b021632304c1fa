// The alignment panel in the running program: in edit mode (Ctrl+E) the performer
// selects a panel's two knobs (Ctrl+A), the properties area shows the alignment
// buttons, and a click on "align left" (found on the screen by its icon) moves the
// lower knob under the upper one. The saved gig has both knobs at one left edge.

#include "../../engine/GigFileBuilder.h"
#include "engine/RackSpaceState.h"

#include "../../app/KorvaneShowOnJack.h"

#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
struct MultiWidgetPropertiesProcess : public kvtest::KorvaneShowOnJack
{
    MultiWidgetPropertiesProcess() : KorvaneShowOnJack ("Align Show") {}

    void writeShow()
    {
        kvtest::GigFileBuilder builder;
        auto* rack = builder.addRackspace ("Panels");
        auto& view = *dynamic_cast<RackView*> (rack->getState().getPanelView());
        view.deleteAllPanels();
        view.addPanel (10, 0);

        for (auto [x, y] : { std::pair { 0.2, 0.3 }, { 0.6, 0.7 } })
        {
            auto* w = view.getPanel (0)->addWidget (VantorWidget::createWidget (rack, VantorWidget::knob, 0, false));
            w->placement().setRelativeX (x);
            w->placement().setRelativeY (y);
            w->placement().setRelativeWidth (0.1);
            w->placement().setRelativeHeight (0.3);
        }

        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    /** The saved knobs' places across the panel (their centres; both are as wide). */
    std::vector<double> savedLeftEdges() const
    {
        std::vector<double> edges;
        if (auto saved = juce::parseXML (gig))
            for (auto* rack : saved->getChildWithTagNameIterator ("RACKSPACE"))
                for (auto* view : rack->getChildWithTagNameIterator ("RACKVIEW"))
                    for (auto* unit : view->getChildWithTagNameIterator ("RACKUNIT"))
                        for (auto* widget : unit->getChildWithTagNameIterator ("WIDGET"))
                            edges.push_back (widget->getDoubleAttribute ("x", -1.0));
        return edges;
    }

    int key (const juce::String& keys, const kvtest::KorvaneProcess& app)
    {
        return kvtest::windowTool ({ "key", title, keys, juce::String (app.getPid()) }).exitCode;
    }

    /** Where the "align left" button shows: its icon's guide is the topmost vertical line
        of the guide colour (21 pixels of the 32-pixel icon drawn into 24) below the panels
        (the properties area is at the bottom of the window), 3 pixels right of the
        button's left edge and 1.5 below its top (drawn a little darker than the icon).
        Round blue knobs, in the panels and the palette, hold no such line. */
    static std::optional<juce::Point<int>> findAlignLeftButton (const juce::File& screenshot, int fromY)
    {
        const auto image = juce::ImageFileFormat::loadFrom (screenshot);
        if (! image.isValid())
            return std::nullopt;

        const juce::Colour guide (0xff5fa8e8);
        auto close = [&] (int x, int y)
        {
            const auto c = image.getPixelAt (x, y);
            return std::abs (c.getRed() - guide.getRed()) < 40 && std::abs (c.getGreen() - guide.getGreen()) < 40
                && std::abs (c.getBlue() - guide.getBlue()) < 40;
        };
        auto startsVerticalLine = [&] (int x, int y)
        {
            for (int below = 0; below < 16; ++below)
                if (y + below >= image.getHeight() || ! close (x, y + below))
                    return false;
            return true;
        };

        for (int y = juce::jmax (0, fromY); y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (startsVerticalLine (x, y))
                    return juce::Point<int> (x - 3 + 12, y - 1 + 12);

        return std::nullopt;
    }
};
} // namespace

TEST_F (MultiWidgetPropertiesProcess, TwoKnobsSelectedInEditModeAreAlignedLeftByTheButton)
{
    writeShow();
    ASSERT_FALSE (HasFailure());
    auto app = start ({ "-nosave" });
    ASSERT_NE (app, nullptr);

    // Keys reach the window once a save went through; then edit mode and Select all.
    ASSERT_TRUE (save (*app));
    // The program carries out the commands of its keys in their order.
    ASSERT_EQ (key ("ctrl+e", *app), 0);
    ASSERT_EQ (key ("ctrl+a", *app), 0);

    const auto words = juce::StringArray::fromTokens (kvtest::windowTool ({ "geometry", title, juce::String (app->getPid()) }).output.trim(), " ", {});
    ASSERT_EQ (words.size(), 4);
    const int lowerHalf = words[1].getIntValue() + words[3].getIntValue() / 2;

    const auto shot = kvtest::getScreenshotFolder().getChildFile ("alignment-process-two-selected.png");
    // The button is clicked where two pictures in a row show it, not while the
    // properties area may still be changing its page as the selection grows (one
    // selected widget shows the widget's page, two the alignment page).
    std::optional<juce::Point<int>> button, before;
    kvtest::waitUntil ([&]
    {
        kvtest::rootGrab ("alignment-process-two-selected");
        before = std::exchange (button, findAlignLeftButton (shot, lowerHalf));
        if (! button)
            key ("ctrl+a", *app);
        return button.has_value() && before == button;
    });
    ASSERT_TRUE (button.has_value()) << "the alignment buttons never showed";

    ProcessLauncher::run ({ "xdotool", "mousemove", juce::String (button->x), juce::String (button->y), "click", "1" }, 10000);
    kvtest::waitUntil ([&]
    {
        const auto left = save (*app) ? savedLeftEdges() : std::vector<double> {};
        return left.size() == 2 && std::abs (left[0] - left[1]) < 0.005;
    });
    kvtest::rootScreenshot ("alignment-process-aligned-left");

    ASSERT_TRUE (save (*app));
    const auto edges = savedLeftEdges();
    ASSERT_EQ (edges.size(), 2u);
    EXPECT_NEAR (edges[0], edges[1], 0.005) << "both knobs at one left edge";
    EXPECT_NEAR (std::min (edges[0], edges[1]), 0.2, 0.03) << "the leftmost knob stays where it was";

    quit (*app);
}
