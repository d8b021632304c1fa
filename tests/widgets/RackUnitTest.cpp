// Panels on a real rackspace: the RACKUNIT element (colour, version, the geometry of
// elements older than version 4 converted), panel files that save and reopen to the
// same bytes or fail with their message, the layout of the panel view by size code,
// and a rackspace whose panels and widgets write, read back and write the same bytes.
#include "EqualiserRack.h"
#include "engine/RackSpaceState.h"
#include "PipeReleaser.h"
#include "TempFolder.h"
#include "WidgetLookDoubles.h"

#include "widgets/VantorKnob.h"

#include <gtest/gtest.h>

namespace
{
    // Members are built top to bottom and destroyed in reverse, so env must stay above r, which is
    // constructed from it. Tests take panels from the view of r.rack and restore them from XML or
    // from files in folder.
    struct Panels : ::testing::Test
    {
        kvtest::EngineTestEnvironment env;
        kvtest::EqualiserRack r { env };
        kvtest::TempFolder folder;

        void SetUp() override
        {
            kvtest::catalogueLookAndFeel();
            // The expected numbers below depend on the width of 1200: a size 11 panel comes out
            // 300 high, with a usable area 1110 wide.
            view().setSize (1200, 800);
        }

        RackView& view()   { return kvtest::panelsOf (r.rack); }

        // The new panel goes behind those already there, and the caller gets a reference to the
        // view's own panel, so it must not be used once the view's panels are removed.
        RackUnit& newPanel (int size = 11, int style = 0)   { return *view().addPanel (size, style); }

        // Without header and trailing whitespace an element can be compared as one string, which
        // also pins the order of its attributes.
        static juce::String text (const juce::XmlElement& e)
        {
            return e.toString (juce::XmlElement::TextFormat().withoutHeader()).trimEnd();
        }
    };
}

TEST_F (Panels, ColourVersionAndStyleOfTheElement)
{
    struct Case { const char* colour; juce::uint32 expected; };
    // A character that is no hex digit is passed over and nothing fills in the alpha, so "#00ff00"
    // gives 0x0000ff00, fully transparent. With nine digits the first one drops out of the 32
    // bits: "123456789" leaves 0x23456789.
    const Case cases[] = {
        { "FF00AA11", 0xff00aa11u }, { "ff00aa11", 0xff00aa11u }, { "#00ff00", 0x0000ff00u },
        { "", 0u }, { "123456789", 0x23456789u },
    };

    for (const auto& c : cases)
    {
        auto& panel = newPanel();
        juce::XmlElement e ("RACKUNIT");
        e.setAttribute ("color", c.colour);
        panel.restoreFromXml (e, nullptr, nullptr);
        EXPECT_EQ (panel.getColour(), c.expected) << c.colour;
    }

    auto& untouched = newPanel();
    // A missing attribute differs from an empty one: "" above sets the colour to 0, while here the
    // panel's own colour stays.
    untouched.restoreFromXml (juce::XmlElement ("RACKUNIT"), nullptr, nullptr);
    EXPECT_EQ (untouched.getColour(), 0xff4682b4u) << "a missing colour keeps the panel's";

    // Styles 0 to 11 and 1024 are known, so 12 is the first number past the textures.
    EXPECT_EQ (newPanel (11, 12).getStyleCode(), 0) << "unknown styles become 0";
    EXPECT_EQ (newPanel (11, 1024).getStyleCode(), 1024);
    EXPECT_EQ (text (*newPanel (10, 3).createXml()), "<RACKUNIT size=\"10\" style=\"3\" color=\"ff4682b4\" ver=\"4.2\"/>");
}

TEST_F (Panels, AnOldElementPlacesWidgetsOnTheWholePanelAndIsConverted)
{
    auto& panel = newPanel (11);   // 1200 x 300, usable area 1110 x 292 at (45, 4)
    ASSERT_EQ (panel.getHeight(), 300);

    // There is no "ver" attribute, which makes this an old element whose fractions refer to the
    // full 1200 x 300.
    auto old = juce::parseXML ("<RACKUNIT size=\"11\" style=\"0\"><WIDGET type=\"0\" x=\"0.5\" y=\"0.5\" width=\"0.1\" height=\"0.2\"/></RACKUNIT>");
    panel.restoreFromXml (*old, nullptr, nullptr);
    ASSERT_EQ (panel.getNumWidgets(), 1);
    auto* w = panel.getWidget (0);
    // x and y name the widget's centre: 0.5 * 1200 = 600 and 0.5 * 300 = 150. The size is 0.1 *
    // 1200 = 120 by 0.2 * 300 = 60, so the corner lies at 600 - 60 = 540 and 150 - 30 = 120.
    EXPECT_EQ (w->getBounds(), juce::Rectangle<int> (540, 120, 120, 60)) << "relative to 1200 x 300";
    EXPECT_NEAR (w->placement().getRelativeWidth(), 120.0 / 1110.0, 1e-9) << "converted to the usable area";
    // The centre stays at (600 - 45) / 1110 = 0.5 because the margins are equal, while the
    // relative width grows from 0.1 to about 0.108.
    EXPECT_NEAR (w->placement().getRelativeX(), (600.0 - 45.0) / 1110.0, 1e-9);

    auto current = panel.createXml();
    EXPECT_EQ (current->getStringAttribute ("ver"), "4.2");

    // The same element at version 4.2 places the widget where it is now.
    auto& again = newPanel (11);
    // This catches a second conversion: a stored width of 0.108 read against 1200 instead of 1110
    // would give about 130 pixels, not 120.
    again.restoreFromXml (*current, nullptr, nullptr);
    EXPECT_EQ (again.getWidget (0)->getBounds(), w->getBounds());
}

TEST_F (Panels, HeightsFollowTheViewWidthAndEditModeLeavesRoomAtTheTop)
{
    // The checks below address panels by index from 0, so the view has to start empty.
    view().deleteAllPanels();
    for (int size : { 10, 11, 12, 13, 9 })
        newPanel (size);

    // Sizes 10 to 13 are 200, 300, 400 and 600 high at this width and size 9 adds nothing, which
    // makes 1499, or 1539 in edit mode.
    EXPECT_EQ (view().computeContentHeight (false), 200 + 300 + 400 + 600 - 1);
    EXPECT_EQ (view().computeContentHeight (true), 200 + 300 + 400 + 600 - 1 + 40);
    EXPECT_EQ (view().getPanel (4)->getHeight(), 0) << "an unknown size has no height";
    EXPECT_EQ (view().getPanel (1)->getY(), 200);

    view().setEditMode (true);
    // The first panel starts at 41 in edit mode, one pixel more than the 40 added to the content
    // height.
    EXPECT_EQ (view().getPanel (0)->getY(), 41);
    view().setEditMode (false);
    EXPECT_EQ (view().getPanel (0)->getY(), 0);
}

TEST_F (Panels, PanelFilesSaveAndReopenToTheSameBytes)
{
    auto& panel = newPanel (12, 5);
    auto* knob = panel.addWidget (VantorWidget::createWidget (&r.rack, VantorWidget::knob, 4, false));
    knob->placement().setRelativeX (0.3);
    knob->placement().setRelativeY (0.4);
    knob->placement().setRelativeWidth (0.1);
    knob->placement().setRelativeHeight (0.5);
    // 0.625 is an exact binary fraction, so writing it as text and reading it back loses nothing.
    knob->setValue (0.625f);

    const auto file = folder.get().getChildFile ("Strip.kvpanel");
    ASSERT_TRUE (panel.saveDocument (file).wasOk());
    const auto bytes = file.loadFileAsString();
    EXPECT_TRUE (bytes.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // The leading space limits the search to an attribute called id and skips names that merely
    // end in those letters.
    EXPECT_FALSE (bytes.contains (" id=")) << "a panel file holds copies";

    // Starting from size 10 and style 0, the 12 and the 5 checked below can only have come from
    // the file.
    auto& loaded = newPanel (10, 0);
    ASSERT_TRUE (loaded.loadDocument (file).wasOk());
    EXPECT_EQ (loaded.getSizeCode(), 12);
    EXPECT_EQ (loaded.getStyleCode(), 5);
    ASSERT_EQ (loaded.getNumWidgets(), 1);
    EXPECT_FLOAT_EQ (loaded.getWidget (0)->currentValue(), 0.625f);

    const auto second = folder.get().getChildFile ("Again.kvpanel");
    ASSERT_TRUE (loaded.saveDocument (second).wasOk());
    // Comparing the second file with the first also covers values that have no check of their own,
    // such as the knob's placement.
    EXPECT_EQ (second.loadFileAsString(), bytes);

    // The RACKVIEW case is well-formed and carries a size of 11, so a loader that ignored the tag
    // name would show up as a size other than 10.
    for (auto* bad : { "", "<RACKVIEW size=\"11\"/>", "not xml at all" })
    {
        auto& target = newPanel (10, 0);
        const auto result = target.loadFromXmlText (bad);
        EXPECT_EQ (result.getErrorMessage(), "Not a valid KV Panel file") << bad;
        EXPECT_EQ (target.getSizeCode(), 10) << "the panel is unchanged";
    }

    // Files that would hang (a pipe) or crash (deep nesting) the reader are refused
    // with the reason; a reader stuck on the pipe is let go and counted.
    kvtest::PipeReleaser pipes;
    const auto pipe = folder.get().getChildFile ("Pipe.kvpanel");
    ASSERT_TRUE (pipes.make (pipe));
    const auto deep = folder.get().getChildFile ("Deep.kvpanel");
    // The tags are never closed, yet the expected reason is the depth: the limit of 256 is reached
    // long before the missing end tags matter.
    ASSERT_TRUE (deep.replaceWithText ("<RACKUNIT size=\"10\">" + juce::String::repeatedString ("<WIDGET>", 100000)));
    const auto latin = folder.get().getChildFile ("Latin.kvpanel");
    // The byte e9 opens a multi-byte sequence in UTF-8 but a quote follows it, so the text is
    // invalid. The length of 23 is given in bytes and must change along with the literal.
    ASSERT_TRUE (latin.replaceWithData ("<RACKUNIT name=\"caf\xe9\"/>", 23));

    const std::pair<juce::File, const char*> refusedFiles[] = {
        { pipe,  "Not a valid KV Panel file: This is not a regular file (a pipe, device or socket)" },
        { deep,  "Not a valid KV Panel file: The document nests deeper than 256 levels" },
        { latin, "Not a valid KV Panel file: The file is damaged (not UTF-8 text)" },
    };

    for (auto& [file, message] : refusedFiles)
    {
        auto& target = newPanel (10, 0);
        // The message is the general text of the cases above, followed by a colon and the reason.
        EXPECT_EQ (target.loadDocument (file).getErrorMessage(), message) << file.getFileName();
        EXPECT_EQ (target.getSizeCode(), 10) << "the panel is unchanged";
    }
    // No reader had to be let go, so the pipe was refused by its kind and not after an attempt to
    // read it.
    EXPECT_EQ (pipes.getReleases(), 0) << "the pipe was opened";

    // A regular file stands where the folder should be, so nothing can be created beneath it.
    const auto notAFolder = folder.get().getChildFile ("plain.txt");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));
    EXPECT_EQ (panel.saveDocument (notAFolder.getChildFile ("x.kvpanel")).getErrorMessage(),
               "Couldn't write to the file");
    // Unlike newPanel (11, 12), which falls back to style 0, loading does not check the style
    // against the known ones.
    EXPECT_EQ (newPanel().loadFromXmlText ("<RACKUNIT size=\"10\" style=\"12\"/>").wasOk(), true);
    EXPECT_EQ (view().getPanel (view().getNumPanels() - 1)->getStyleCode(), 12) << "a file's style is kept as it is";
}

TEST_F (Panels, ARackspaceKeepsItsPanelsAndWidgetsThroughItsElement)
{
    view().deleteAllPanels();
    auto& first = newPanel (10, 2);
    auto& second = newPanel (13, 1024);

    // The type runs on across both panels: the first gets 0, 1, 2 and the second 3, 4, 5, so six
    // types take part in the round trip.
    int type = 0;
    for (auto* panel : { &first, &second })
        for (int i = 0; i < 3; ++i, type = (type + 1) % 6)
        {
            auto* w = panel->addWidget (VantorWidget::createWidget (&r.rack, type, i, false));
            w->placement().setRelativeX (0.1 + 0.3 * i);
            w->placement().setRelativeY (0.5);
            w->placement().setRelativeWidth (0.08);
            w->placement().setRelativeHeight (0.6);
            w->setMappedNode (r.eqId);
            w->setMappedParameter (i);
            // The values 0, 0.25 and 0.5 are exact in binary and so survive the trip through text.
            w->setValue (0.25f * (float) i);
        }
    r.settle();

    const auto element = r.rack.createXml (false);
    ASSERT_NE (element->getChildByName ("RACKVIEW"), nullptr);
    const auto written = text (*element->getChildByName ("RACKVIEW"));

    auto& copy = *env.gig->getRackspace (env.gig->addNewRackspace ("Copy", false));
    int ins = 0, outs = 0;
    // The first rackspace is still alive here, so the stored ids are taken and the copy has to be
    // given new ones.
    copy.restoreFromXml (*element, ins, outs, false, false, {});
    auto& copyView = kvtest::panelsOf (copy);
    ASSERT_EQ (copyView.getNumPanels(), 2);
    EXPECT_EQ (copyView.getPanel (0)->getNumWidgets(), 3);
    EXPECT_EQ (copyView.getPanel (1)->getNumWidgets(), 3);

    // The ids are held by the first rackspace's widgets: the copy's are renumbered and
    // remember the stored ones.
    EXPECT_EQ (copyView.getPanel (0)->getWidget (0)->idFromFile, first.getWidget (0)->id);

    // Read back into a fresh gig (ids free again), the element writes the same bytes.
    r.rack.getState().getPanelView()->removeAllPanels();
    // Both rackspaces must give up their widgets before the third is read. An id still in use
    // would be renumbered, and the text written at the end would differ from the first.
    copy.getState().getPanelView()->removeAllPanels();
    auto& third = *env.gig->getRackspace (env.gig->addNewRackspace ("Third", false));
    third.restoreFromXml (*element, ins, outs, false, false, {});
    auto again = third.createXml (false);
    ASSERT_NE (again->getChildByName ("RACKVIEW"), nullptr);
    EXPECT_EQ (text (*again->getChildByName ("RACKVIEW")), written);
}
