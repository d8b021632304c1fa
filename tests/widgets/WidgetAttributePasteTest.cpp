// "Paste special": the font and colours of the one widget on the clipboard go onto the
// selected widgets as one undo step, which skips a widget deleted since.
#include "PanelEditingFixture.h"

#include "base/DialogService.h"
#include "widgets/WidgetAttributePaste.h"

namespace
{
// Feeds hand-written clipboard text to the paste function and compares snapshots of the widgets'
// look taken before the paste, after it and after undo. The text goes in as an argument, so the
// system clipboard plays no part. Refused clipboards are judged by the unchanged look, the absence
// of an undo step and the message boxes requested.
struct WidgetAttributePasteTest : kvtest::PanelEditingFixture
{
    /** A clipboard document holding the given widget elements. */
    static juce::String clipboardWith (std::initializer_list<const char*> widgets)
    {
        // The elements are joined under the root without any check, which lets a case pass two
        // widgets, or a panel with a widget nested inside it.
        juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ROZIDAVEDAR>";
        for (auto* w : widgets)
            text << w;
        return text + "</ROZIDAVEDAR>";
    }

    // These values have to differ from a new knob's. If its font height were already 31, the
    // "colours only" case would fail, because it expects a height other than 31.
    static constexpr const char* source =
        "<WIDGET type=\"0\" textColor=\"ff010203\" outlineColor=\"ff040506\" bckgColor=\"ff070809\">"
        "<FONTPROPERTIES FontName=\"Arial\" FontHeight=\"31\" Bold=\"1\" Italic=\"0\" Underlined=\"0\"/></WIDGET>";

    // A snapshot by value, so it stays valid whatever happens to the widget later. Of the font it
    // holds the height alone; a change of name or style goes unnoticed.
    struct Look
    {
        juce::uint32 text, outline, background;
        float fontHeight;
        bool operator== (const Look& o) const
        {
            return text == o.text && outline == o.outline && background == o.background && fontHeight == o.fontHeight;
        }
    };

    static Look lookOf (const VantorWidget& w)
    {
        return { WidgetAttributePaste::getTextColour (w), w.look().getOutlineColour(), w.look().getBackgroundColour(), w.getWidgetFont().getHeight() };
    }
};
} // namespace

TEST_F (WidgetAttributePasteTest, FontColoursOrBothAndTheirUndo)
{
    struct Case { const char* name; bool font, colours; };
    const Case cases[] { { "font only", true, false }, { "colours only", false, true }, { "both", true, true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& a = knobAt (100, 100);
        auto& b = knobAt (300, 100);
        // Stands for b as well, since both knobs come from the same helper with the same defaults.
        const auto before = lookOf (a);
        r.rack.setChangedFlag (false);

        // The second argument is the widget whose menu was used, the list holds the targets; here
        // a is both.
        ASSERT_TRUE (WidgetAttributePaste::pasteText (clipboardWith ({ source }), a, { &a, &b }, c.font, c.colours));

        for (auto* w : { &a, &b })
        {
            const auto now = lookOf (*w);
            // This line and the next together rule out a partial paste. With "font only", one
            // leaked colour makes the second comparison false where true is expected; with colours
            // on, one colour left out makes the first false.
            EXPECT_EQ (now.text == 0xff010203 && now.outline == 0xff040506 && now.background == 0xff070809, c.colours);
            EXPECT_EQ (now.text == before.text && now.outline == before.outline && now.background == before.background, ! c.colours);
            EXPECT_EQ (now.fontHeight == 31.0f, c.font);
        }
        EXPECT_TRUE (r.rack.hasChangedSinceSaved());

        // One undo must restore both targets, as the paste is a single step.
        undo();
        EXPECT_TRUE (lookOf (a) == before);
        EXPECT_TRUE (lookOf (b) == before);

        // The step does nothing when done again.
        redoLastAction();
        EXPECT_TRUE (lookOf (a) == before);
    }
}

TEST_F (WidgetAttributePasteTest, MissingAttributesComeFromTheWidgetOfTheMenu)
{
    auto& menuWidget = knobAt (100, 100);
    auto& target = knobAt (300, 100);
    menuWidget.look().setOutlineColour (0xffabcdef);
    target.look().setOutlineColour (0xff000001);

    // The element has a text colour but no outline, so the outline is taken from menuWidget: the
    // target goes from ff000001 to ffabcdef.
    ASSERT_TRUE (WidgetAttributePaste::pasteText (clipboardWith ({ "<WIDGET type=\"0\" textColor=\"ff112233\"/>" }), menuWidget,
                                                  { &target }, false, true));
    EXPECT_EQ (target.look().getOutlineColour(), 0xffabcdefu) << "not the target's own";
    EXPECT_EQ (target.look().getTextColour(), 0xff112233u);
}

TEST_F (WidgetAttributePasteTest, UndoAfterATargetWasDeletedRestoresTheOthers)
{
    auto& a = knobAt (100, 100);
    auto& b = knobAt (300, 100);
    auto& c = knobAt (500, 100);
    const auto before = lookOf (a);
    ASSERT_TRUE (WidgetAttributePaste::pasteText (clipboardWith ({ source }), a, { &a, &b, &c }, true, true));

    // b goes without an undo step of its own (as with its panel or its rackspace).
    const int idOfB = b.id;
    panel().deleteWidget (&b);
    // Makes sure the id no longer leads to a live widget. b is the middle target, so the undo has
    // to carry on past it to reach c.
    ASSERT_EQ (VantorWidget::findWidgetById (idOfB), nullptr);

    undo();
    EXPECT_TRUE (lookOf (a) == before);
    EXPECT_TRUE (lookOf (c) == before);
    // Still two: the undo does not bring b back.
    EXPECT_EQ (panel().getNumWidgets(), 2);
}

TEST_F (WidgetAttributePasteTest, ClipboardsWithoutExactlyOneWidget)
{
    auto& a = knobAt (100, 100);
    const auto before = lookOf (a);

    struct Case { const char* name; juce::String text; juce::String warning; };
    // An empty warning means that no box may appear. Text that is not a clipboard document is
    // refused silently, while a proper document with the wrong number of widgets is explained. The
    // copied panel counts as having none, because its widget sits inside the RACKUNIT element.
    const Case cases[] {
        { "plain text", "hello", {} },
        { "another document", "<RACKSPACE/>", {} },
        { "a copied panel", clipboardWith ({ "<RACKUNIT size=\"10\"><WIDGET type=\"0\"/></RACKUNIT>" }), WidgetAttributePaste::noWidgetMessage },
        { "two widgets", clipboardWith ({ source, source }), WidgetAttributePaste::severalWidgetsMessage },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Created anew for every case, so the requests counted below belong to this paste alone.
        DialogService::ScopedHandler boxes;
        EXPECT_FALSE (WidgetAttributePaste::pasteText (c.text, a, { &a }, true, true));
        EXPECT_TRUE (lookOf (a) == before);
        EXPECT_FALSE (getApplicationUndoManager()->canUndo());

        if (c.warning.isEmpty())
        {
            EXPECT_TRUE (boxes.getRequests().empty());
        }
        else
        {
            // Stops the test before the indexing below if no box was requested.
            ASSERT_EQ (boxes.getRequests().size(), 1u);
            EXPECT_EQ (boxes.getRequests()[0].title, WidgetAttributePaste::warningTitle);
            EXPECT_EQ (boxes.getRequests()[0].message, c.warning);
        }
    }
}
