// The parameter list of the widget inspector: the rows of a block (pseudo parameters
// first, numbered or not), the word filter, and which selections bind the widget.

#include "../widgets/RecordingWidgetHost.h"
#include "../engine/EngineTestEnvironment.h"
#include "MessagePump.h"
#include "QuietProcessor.h"
#include "Screenshot.h"
#include "WidgetLookDoubles.h"

#include "base/OptionKeys.h"
#include "base/SpecialParameters.h"
#include "engine/RackSpace.h"
#include "inspectors/BlockChoices.h"
#include "inspectors/ParametersListBox.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"

#include <gtest/gtest.h>

namespace
{
/** A block with the parameters named here ("" for none; a label may stand in). */
struct NamedParametersBlock : public kvtest::QuietProcessor<juce::AudioProcessor>
{
    // Each parameter's ID comes from its position ("p0", "p1" and so on), not from its name, so
    // the blocks below may hold empty names without two IDs colliding. The processor owns the
    // parameters it is given.
    NamedParametersBlock (std::initializer_list<std::pair<const char*, const char*>> namesAndLabels)
    {
        int i = 0;
        for (auto& [name, label] : namesAndLabels)
            addParameter (new juce::AudioParameterFloat (juce::ParameterID ("p" + juce::String (i++), 1), name,
                                                         juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f, label));
    }

    const juce::String getName() const override   { return "Named"; }
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
};

// The list starts without a widget; each test about its rows calls setWidget itself, after setting
// the options it needs. Members are destroyed in reverse order, so the list and the rack go before
// the environment whose context they were given.
struct ParametersListFixture : public ::testing::Test
{
    kvtest::RecordingWidgetHost host;
    kvtest::EngineTestEnvironment env;
    RackSpace rack { env.context(), "R" };
    // Not owned here: the panel takes the widget over in the constructor, and this pointer only
    // reaches it afterwards.
    VantorWidget* widget = nullptr;
    juce::uint32 blockId = 0;
    ParametersListBox list { env.context() };

    // The order matters: the node must exist before its id can be read, the panel before a widget
    // can be put in it, and the widget before it can be mapped to the block.
    ParametersListFixture()
    {
        // The position in this list is the parameter number the tests expect: "Drive amount" is 2,
        // the one without name or label 3, "Lfo Rate" 6, "Lfo Depth" 7 and "Gain 11" 10. Inserting
        // or moving an entry shifts these numbers in several tests.
        auto* node = rack.addProcessorNode (std::make_unique<NamedParametersBlock> (
            std::initializer_list<std::pair<const char*, const char*>> {
                { "Cutoff", "" }, { "Resonance", "" }, { "", "Drive amount" }, { "", "" }, { "Filter 1 Mix", "" },
                { "Level", "" }, { "Lfo Rate", "" }, { "Lfo Depth", "" }, { "Pan", "" }, { "Width", "" },
                { "Gain 11", "" } }));
        blockId = node->nodeID.uid;

        kvtest::panelsOf (rack).addPanel (11, 12);
        widget = kvtest::panelsOf (rack).getPanel (0)->addWidget (std::make_unique<VantorWidget> (&rack));
        widget->setMappedNode (blockId);
        list.setSize (200, 400);
    }

    // Rows are read by their place in the filtered list, so index 0 is the first row still shown,
    // whatever its parameter number.
    juce::StringArray visibleTexts() const
    {
        juce::StringArray rows;
        for (int i = 0; i < list.getNumVisibleRows(); ++i)
            rows.add (list.getVisibleRowText (i));
        return rows;
    }
};
} // namespace

TEST_F (ParametersListFixture, RowsWithAndWithoutNumbers)
{
    env.options.setValue (OptionKeys::showParameterNumbers, true);
    list.setWidget (widget);
    auto rows = visibleTexts();
    // Two pseudo rows and eleven parameters make 13. The assertion stops the test before the fixed
    // indexes below could read past the end.
    ASSERT_EQ (rows.size(), 13);
    EXPECT_EQ (rows[0], "-2 - Bypass Plugin");
    EXPECT_EQ (rows[1], "-1 - Open/Close Plugin Editor");
    EXPECT_EQ (rows[2], "0 - Cutoff");
    EXPECT_EQ (rows[4], "2 - Drive amount") << "a parameter without a name shows its label";
    EXPECT_EQ (rows[5], "3 - Param 3") << "with neither, its index";

    env.options.setValue (OptionKeys::showParameterNumbers, false);
    // The same widget is set again after the option changed, and the rows must then come out
    // without numbers.
    list.setWidget (widget);
    rows = visibleTexts();
    EXPECT_EQ (rows[0], "Bypass Plugin");
    EXPECT_EQ (rows[1], "Open/Close Plugin Editor");
    EXPECT_EQ (rows[2], "Cutoff");

    // Row index and parameter number, both ways.
    struct Case { int row, parameter; };
    // Real parameters sit two rows below their number because of the pseudo rows: parameter 0 is
    // on row 2 and parameter 10 on row 12. Both functions are static, so they know nothing of a
    // filter and count in the full list.
    for (auto c : { Case { 0, bypassPluginParameter }, Case { 1, openClosePluginEditorParameter }, Case { 2, 0 }, Case { 12, 10 } })
    {
        EXPECT_EQ (ParametersListBox::parameterForRowIndex (c.row), c.parameter);
        EXPECT_EQ (ParametersListBox::rowIndexForParameter (c.parameter), c.row);
    }
}

TEST_F (ParametersListFixture, TheFilterKeepsRowsWithEveryWord)
{
    env.options.setValue (OptionKeys::showParameterNumbers, true);
    list.setWidget (widget);

    struct Case { const char* filter; const char* rows; };
    // Expected rows are joined with "|", and "all" stands for the full 13. Words are looked for in
    // the whole row text, number included: "1" finds "10 - Gain 11" by both parts, but "1 -
    // Resonance" by its number alone, which is why the numbers are switched on above.
    const Case cases[] = {
        { "", "all" },
        { "   ", "all" },
        { "lfo", "6 - Lfo Rate|7 - Lfo Depth" },
        { "DEPTH lfo", "7 - Lfo Depth" },               // any case, any order
        { "lfo  depth", "7 - Lfo Depth" },              // two separators: an empty word matches all
        { "lfo\tpan", "" },
        { "1", "-1 - Open/Close Plugin Editor|1 - Resonance|4 - Filter 1 Mix|10 - Gain 11" },
        { "plugin", "-2 - Bypass Plugin|-1 - Open/Close Plugin Editor" },
    };

    for (auto& c : cases)
    {
        list.setFilter (c.filter);
        const auto shown = visibleTexts();
        EXPECT_EQ (juce::String (c.rows) == "all" ? shown.size() == 13 : shown.joinIntoString ("|") == c.rows, true)
            << "'" << c.filter << "': " << shown.joinIntoString ("|");
    }

    // The filter stays across widgets; a widget without a block has no rows.
    list.setFilter ("lfo");
    // This widget lives on the stack and dies before the fixture's list, so the list is moved on
    // to other widgets before the test ends.
    VantorWidget unbound (&rack);
    list.setWidget (&unbound);
    EXPECT_EQ (list.getNumVisibleRows(), 0);
    list.setWidget (nullptr);
    EXPECT_EQ (list.getNumVisibleRows(), 0);
    list.setWidget (widget);
    EXPECT_EQ (visibleTexts().joinIntoString ("|"), "6 - Lfo Rate|7 - Lfo Depth");
    EXPECT_EQ (list.getFilter(), "lfo");
}

TEST_F (ParametersListFixture, OnlyTheUsersSelectionBindsTheWidget)
{
    widget->setMappedParameter (7);   // "Lfo Depth"
    list.setWidget (widget);
    // Parameter 7 is on row 9, after the two pseudo rows.
    EXPECT_EQ (list.getSelectedRow(), 9);

    // Filtering keeps the bound row selected while it is shown; hidden, none is, and the
    // binding stays.
    list.setFilter ("lfo");
    // "lfo" leaves parameters 6 and 7, so the bound one is now the second row. The selection is
    // counted in the filtered rows.
    EXPECT_EQ (list.getSelectedRow(), 1);
    list.setFilter ("pan");
    EXPECT_EQ (list.getSelectedRow(), -1);
    // Losing the selection through a filter must not be taken for a deselection by the user, which
    // would write -1 as it does further down.
    EXPECT_EQ (widget->getMappedParameter(), 7);
    list.setFilter ({});
    EXPECT_EQ (list.getSelectedRow(), 9);

    // A click on a row binds: a parameter, the editor pseudo row, the bypass row.
    list.setFilter ("rate");
    // Row 0 of the filtered list is "Lfo Rate", so 6 must be bound. Taken as a row of the full
    // list, 0 would bind the bypass instead.
    list.selectRow (0);
    EXPECT_EQ (widget->getMappedParameter(), 6);
    list.setFilter ({});
    list.selectRow (1);
    EXPECT_EQ (widget->getMappedParameter(), openClosePluginEditorParameter);
    list.selectRow (0);
    EXPECT_EQ (widget->getMappedParameter(), bypassPluginParameter);

    // Deselecting unbinds the parameter but keeps the block.
    list.deselectAllRows();
    EXPECT_EQ (widget->getMappedParameter(), -1);
    EXPECT_EQ (widget->getMappedNodeId(), blockId);

    // A widget that goes is forgotten: its block is no longer listened to.
    list.widgetBeingDeleted (widget);
    EXPECT_EQ (list.getWidget(), nullptr);
}

TEST_F (ParametersListFixture, Screenshots)
{
    kvtest::catalogueLookAndFeel();
    env.options.setValue (OptionKeys::showParameterNumbers, true);
    widget->setMappedParameter (7);
    list.setSize (220, 300);
    list.setWidget (widget);
    kvtest::pump (30);
    const auto all = kvtest::snapshotOf (list);
    EXPECT_TRUE (kvtest::showsDetail (all));
    kvtest::saveScreenshot (all, "parameter-list");
    list.setFilter ("lfo");
    kvtest::pump (30);
    const auto filtered = kvtest::snapshotOf (list);
    EXPECT_TRUE (kvtest::picturesDiffer (all, filtered)) << "the filter leaves fewer rows";
    kvtest::saveScreenshot (filtered, "parameter-list-filtered");

    VantorWidget unbound (&rack);
    list.setWidget (&unbound);
    kvtest::pump (30);
    const auto none = kvtest::snapshotOf (list);
    EXPECT_TRUE (kvtest::picturesDiffer (filtered, none));
    kvtest::saveScreenshot (none, "parameter-list-no-parameters");
    // The local widget is destroyed at the end of this scope, so the list lets go of it first.
    list.setWidget (nullptr);
}

TEST_F (ParametersListFixture, TheBlockChoicesAreSortedCaseSensitively)
{
    // Without a rack there is still exactly one choice, the one for no plug-in.
    EXPECT_EQ (BlockChoices::make (nullptr).size(), 1u);
    EXPECT_EQ (BlockChoices::make (nullptr)[0].id, BlockChoices::noPluginId);

    for (auto* name : { "zeta", "Alpha", "beta" })
    {
        auto* node = rack.addProcessorNode (std::make_unique<NamedParametersBlock> (std::initializer_list<std::pair<const char*, const char*>> {}));
        rack.blockNames().setNodeName (node, name);
    }

    const auto choices = BlockChoices::make (&rack);
    ASSERT_GE (choices.size(), 6u);
    EXPECT_EQ (choices[0].name, "(no plugin)");
    // Compares with the literal value, so a change of the constant checked above would be noticed
    // here.
    EXPECT_EQ (choices[0].id, 0x7fffffff);

    juce::StringArray names;
    // Starts after the fixed first entry, which is not part of the sorted run; the comparison
    // needs two sorted names and so begins at index 2.
    for (size_t i = 1; i < choices.size(); ++i)
    {
        names.add (choices[i].name);
        if (i > 1)
            EXPECT_LE (choices[i - 1].name.compare (choices[i].name), 0) << names.joinIntoString ("|");
    }

    EXPECT_LT (names.indexOf ("Alpha"), names.indexOf ("beta"));
    // Of these three checks only this one depends on case: ignoring it, the order would be Alpha,
    // beta, Named, zeta.
    EXPECT_LT (names.indexOf ("Named"), names.indexOf ("beta")) << "capitals first";
    EXPECT_LT (names.indexOf ("beta"), names.indexOf ("zeta"));
}
