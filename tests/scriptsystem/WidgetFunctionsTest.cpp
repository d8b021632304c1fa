// Widget, colour and external-widget functions in a rackspace script, on a panel whose
// knob is mapped to the equaliser plug-in: values, mappings, bounds, captions, curves,
// colours, handles that name no widget, and targets deleted while a job waits.
#include "ScriptOwnerHarness.h"
#include "../../engine/RackSpaceScriptFixture.h"
#include "../../widgets/EqualiserRack.h"
#include "../../widgets/RecordingWidgetHost.h"
#include "scriptsystem/SystemFunctionFamilies.h"
#include "script/vm/KVScriptSystemServices.h"
#include "engine/GlobalRackspace.h"
#include "widgets/VantorLabel.h"

#include "MessagePump.h"
#include "ScriptThreadWait.h"

using namespace kvtest;

namespace
{
/** Finds the gig's rackspaces by name, as the application does for external widgets. */
struct GigRackspaceLookup : public KVScriptSystemServices
{
    // The constructor registers this object as the one instance and the destructor clears it
    // again, so the instance pointer never outlives the gig reference held here.
    explicit GigRackspaceLookup (GigManager& g) : gig (g)   { setInstance (this); }
    ~GigRackspaceLookup() override                          { setInstance (nullptr); }

    KVScriptRackspace* findRackspaceByName (const juce::String& name) override
    {
        // A negative index means that no rackspace has the name; it becomes a null result, which
        // is how binding to "Nowhere" fails further down.
        const auto index = gig.getRackspaceIndexByName (name);
        return index >= 0 ? gig.getRackspace (index) : nullptr;
    }

    KVScriptRackspace* getGlobalRackspace() override        { return gig.getGlobalRackspace(); }
    bool findMidiInputDeviceForAlias (const juce::String&, juce::String&) override   { return false; }
    void sendOSCMessage (const juce::OSCMessage&, const juce::String&, int, bool) override {}
    void sendOSCBundle (const juce::OSCBundle&, const juce::String&, int, bool) override {}

    GigManager& gig;
};

struct WidgetFunctions : ::testing::Test
{
    kvtest::RecordingWidgetHost host;
    // The order of these members matters: the equaliser rack is built from the environment and the
    // lookup from its gig, so both must come after it and are destroyed before it.
    EngineTestEnvironment env;
    EqualiserRack eq { env };
    GigRackspaceLookup lookup { *env.gig };
    ScriptLogCapture log;
    VantorWidget* knob = nullptr;
    VantorLabel* label = nullptr;

    WidgetFunctions()
    {
        // Scripts declare "eq : PluginBlock", so the block needs exactly this handle and must be
        // enabled for scripts before the first compilation.
        eq.rack.blockNames().setNodeHandleName (eq.eqId, "eq");
        eq.rack.blockNames().setNodeKVScriptEnabled (eq.eqId, true);
        knob = &eq.addWidget (0);
        knob->handle = "dial";
        // The panel owns the label and the fixture keeps only a raw pointer, which must not be
        // used once a test has deleted the widget.
        label = static_cast<VantorLabel*> (panelsOf (eq.rack).getPanel (0)->addWidget (std::make_unique<VantorLabel> (&eq.rack, 0)));
        label->handle = "plate";
    }

    /** Runs the body as the rackspace's initialization, then the posted jobs; the
        lines it printed. */
    juce::String run (const juce::String& body, const juce::String& declarations = {})
    {
        // Clearing first keeps the result to this run alone. Each call compiles a whole new
        // script, so script variables do not carry over from one run to the next, while the
        // widgets keep their state.
        log.clear();
        // "ghost" is declared in each of these scripts although no widget has that handle.
        // Compilation must still succeed; what a function does with such a handle shows only when
        // it is called.
        const auto result = compileRackspaceScript (eq.rack, "var dial, plate, ghost : Widget\nvar eq : PluginBlock\n"
                                                               + declarations + "Initialization\n" + body + "\nEnd\n");
        EXPECT_EQ (result.status, CompileStatus::succeeded) << result.message;
        // The script has to finish before the message loop is pumped, because its calls may still
        // be posting jobs; reading the log or the widgets earlier could miss their effect.
        waitForScriptThread();
        pump (50);
        eq.settle();

        juce::StringArray printed;
        // The unbound "ghost" and compiler warnings would otherwise add lines to the results.
        // Errors such as "Attempt to access missing widget" pass this filter, so an empty result
        // means that nothing was printed and no such error was logged.
        for (auto& line : log.getLines())
            if (! line.contains ("does not exist in the rackspace") && ! line.contains (" - Warning in "))
                printed.add (line);

        return printed.joinIntoString ("|");
    }
};
} // namespace

TEST_F (WidgetFunctions, ValuesAreClampedOrReducedAndReachTheMappedParameter)
{
    struct Case { const char* call; float widget; };
    // SetWidgetValue limits to 0..1, so 1.5 gives 1 and -3 gives 0. SetWidgetValueEx keeps the
    // fraction and cuts it after four decimals without rounding: 1.0 gives 0, 0.99995 gives 0.9999
    // and 0.123456 gives 0.1234.
    const Case cases[] = {
        { "SetWidgetValue(dial, 1.5)",         1.0f },
        { "SetWidgetValue(dial, -3.0)",        0.0f },
        { "SetWidgetValueEx(dial, 1.0)",       0.0f },
        { "SetWidgetValueEx(dial, 0.99995)",   0.9999f },
        { "SetWidgetValueEx(dial, 0.123456)",  0.1234f },
        { "SetWidgetValue(dial, 0.25)",        0.25f },
    };

    for (auto& c : cases)
    {
        run (c.call);
        // Only this narrow tolerance tells cutting from rounding: 0.9999 and 0.99995 differ by
        // 0.00005, which the wider tolerance for the parameter would let through.
        EXPECT_NEAR (knob->currentValue(), c.widget, 1.0e-6f) << c.call;
        EXPECT_NEAR (eq.parameter (0).getValue(), c.widget, 1.0e-3f) << c.call << ": the mapped parameter follows";
    }

    // The reset value 2.0 is limited to 1.00. Resetting from 0.5 therefore makes the value 1.00
    // and leaves 0.50 as the previous one. The second line shows that "ghost" reads as 0.00 with
    // an empty script name.
    EXPECT_EQ (run ("SetWidgetResetValue(dial, 2.0)\n"
                    "SetWidgetValue(dial, 0.5)\n"
                    "ResetWidgetValue(dial)\n"
                    "Print(DoubleToString(GetWidgetValue(dial), 2) + \" \" + DoubleToString(GetWidgetPreviousValue(dial), 2)"
                    " + \" \" + DoubleToString(GetWidgetResetValue(dial), 2))\n"
                    "Print(DoubleToString(GetWidgetValue(ghost), 2) + GetWidgetScriptName(dial) + \"[\" + GetWidgetScriptName(ghost) + \"]\")"),
               "1.00 0.50 1.00|0.00dial[]");
}

TEST_F (WidgetFunctions, AMissingWidgetGivesDefaultsOrStopsTheSetters)
{
    // Read the expected text in pieces: reset value 0.0, hide state false, empty caption and
    // parameter text in the brackets, -99999 for no mapping, colour 0, and 0.3, because without a
    // widget the curve returns its input. The setters before it must let the script go on to this
    // Print.
    EXPECT_EQ (run ("ResetWidgetValue(ghost) ResyncWidget(ghost) SetWidgetLabel(ghost, \"x\") RedrawWidgetCurve(ghost)\n"
                    "SetLabelColor(ghost, 0) SetWidgetOutlineThickness(ghost, 4) MapWidgetToPlugin(ghost, eq, 1)\n"
                    "Print(DoubleToString(GetWidgetResetValue(ghost), 1) + BoolToString(GetWidgetHideState(ghost))"
                    " + \"[\" + GetWidgetLabel(ghost) + GetWidgetMappedParameterValue(ghost) + \"]\""
                    " + IntToString(GetWidgetPluginMappedParameterNumber(ghost, eq)) + IntToString(GetLabelColor(ghost))"
                    " + DoubleToString(GetWidgetCurveValue(ghost, 0.3), 1))"),
               "0.0false[]-9999900.3");

    // Unlike the setters above, these four end the script with an error. Each gets a run of its
    // own, since the first one would keep the others from being reached.
    for (auto* call : { "SetWidgetValue(ghost, 0.5)", "SetWidgetValueEx(ghost, 0.5)",
                        "SetWidgetResetValue(ghost, 0.5)", "SetWidgetHideOnPresentation(ghost, true)" })
    {
        const auto out = run (juce::String (call) + "\nPrint(\"not reached\")");
        EXPECT_TRUE (out.contains ("Attempt to access missing widget")) << call << ": " << out;
        EXPECT_FALSE (out.contains ("not reached")) << call;
    }
}

TEST_F (WidgetFunctions, MappingsToTheBlockAndItsPseudoParameters)
{
    // The number of parameters is itself the first index past the end, so it serves as the upper
    // out-of-range case.
    const auto count = eq.eq().getParameters().size();
    struct Case { int number; int reported; juce::String valueText; };
    // The order of the rows counts: -3 follows a valid mapping to parameter 1, so reading -99999
    // there proves that an invalid number takes the old mapping away instead of keeping it.
    const Case cases[] = {
        { -2, -2, "Processing" },
        { -1, -1, "Closed" },
        { 1, 1, {} },
        { -3, -99999, "No Plugin" },
        { count, -99999, "No Plugin" },
    };

    for (auto& c : cases)
    {
        // Mapping and reading are separate runs, so anything the first one posts has been handled
        // before the second one reads.
        const auto out = run ("MapWidgetToPlugin(dial, eq, " + juce::String (c.number) + ")");
        EXPECT_EQ (out, "");
        const auto read = run ("Print(IntToString(GetWidgetPluginMappedParameterNumber(dial, eq)) + \" \" + GetWidgetMappedParameterValue(dial))");
        // Only the first space separates the number from the text, which keeps "No Plugin" in one
        // piece. The row for parameter 1 gives no text and is checked by number alone.
        EXPECT_EQ (read.upToFirstOccurrenceOf (" ", false, false), juce::String (c.reported)) << c.number;

        if (c.valueText.isNotEmpty())
            EXPECT_EQ (read.fromFirstOccurrenceOf (" ", false, false), c.valueText) << c.number;
    }
}

TEST_F (WidgetFunctions, BoundsCaptionsAndVisibility)
{
    panelsOf (eq.rack).setSize (1200, 600);
    panelsOf (eq.rack).getPanel (0)->setBounds (0, 0, 1200, 400);

    // Three and five elements are both refused, so the array needs exactly four, not at least
    // four.
    EXPECT_TRUE (run ("SetWidgetBounds(dial, [1, 2, 3])").contains ("SetWidgetBounds: bounds array must contain exactly 4 elements"));
    EXPECT_TRUE (run ("SetWidgetBounds(dial, [1, 2, 3, 4, 5])").contains ("SetWidgetBounds: bounds array must contain exactly 4 elements"));

    // Both captions are set in one script and the second must remain, which holds only if the
    // changes are applied in the order of the calls.
    run ("SetWidgetBounds(dial, [30, 40, 80, 90])\n"
         "SetWidgetLabel(dial, \"first\")\n"
         "SetWidgetLabel(dial, \"second\")\n"
         "SetWidgetHideOnPresentation(plate, true)");
    // Script coordinates start inside the panel's margins while the component's bounds include
    // them. The margins are added on writing and taken off on reading, so the script gets 30 and
    // 40 back below.
    EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (30 + VantorWidget::panelMarginX, 40 + VantorWidget::panelMarginY, 80, 90));
    EXPECT_EQ (knob->getCaptionLabel().getText(), "second");
    EXPECT_TRUE (label->look().isHiddenInPresentation());
    EXPECT_FALSE (label->isVisible());

    // The array starts with ten nines, so a size of 4 proves that GetWidgetBounds resizes it
    // instead of only overwriting the first elements.
    EXPECT_EQ (run ("b = [9, 9, 9, 9, 9, 9, 9, 9, 9, 9]\n"
                    "GetWidgetBounds(dial, b)\n"
                    "Print(IntToString(Size(b)) + \":\" + IntToString(b[0]) + \",\" + IntToString(b[1]) + \",\" + IntToString(b[2]) + \",\" + IntToString(b[3]))\n"
                    "Print(GetWidgetLabel(dial) + \" \" + BoolToString(GetWidgetHideState(plate)))",
                    "var b : Integer Array\n"),
               "4:30,40,80,90|second true");
}

TEST_F (WidgetFunctions, CurvePointsAreReadAndWritten)
{
    // The untouched curve returns its input, with the input 7.0 limited to 1. A written value is
    // limited too, so 2.0 is stored as 1. The point at 0.6 still reads 0.600 after 0.5 was raised
    // to 0.8, so a write does not bend the curve that far away.
    EXPECT_EQ (run ("Print(DoubleToString(GetWidgetCurveValue(dial, 0.3), 3) + \" \" + DoubleToString(GetWidgetCurveValue(dial, 7.0), 3))\n"
                    "SetWidgetCurveValue(dial, 0.5, 0.8)\n"
                    "SetWidgetCurveValue(dial, 0.25, 2.0)\n"
                    "RedrawWidgetCurve(dial)\n"
                    "Print(DoubleToString(GetWidgetCurveValue(dial, 0.5), 3) + \" \" + DoubleToString(GetWidgetCurveValue(dial, 0.25), 3)"
                    " + \" \" + DoubleToString(GetWidgetCurveValue(dial, 0.6), 3))"),
               "0.300 1.000|0.800 1.000 0.600");
}

TEST_F (WidgetFunctions, ColoursAndTheLabelsShape)
{
    struct Case { const char* args; std::int32_t colour; };
    // The result is a signed 32-bit number with alpha in the top byte, then red, green and blue,
    // so opaque white is -1. Components are limited to 0..1 first. In the last row 2 becomes ff
    // and -1 becomes 00, while 0.5 gives 80 for blue but 7f for alpha.
    const Case cases[] = {
        { "1, 1, 1, 1", -1 },
        { "0, 0, 0, 0", 0 },
        { "1, 0.5, 0, 1", (std::int32_t) 0xffff8000u },
        { "2, -1, 0.5, 0.5", (std::int32_t) 0x7fff0080u },
    };

    for (auto& c : cases)
        EXPECT_EQ (run (juce::String ("Print(IntToString(RGBToColor(") + c.args + ")))"), juce::String (c.colour)) << c.args;

    // Six elements shrink to four, and the four ones of opaque white add up to 4.000. The second
    // colour survives the round trip because its parts are whole bytes: 0.2 is 51 of 255, 0.4 is
    // 102, 0.6 is 153 and 0.8 is 204.
    EXPECT_EQ (run ("a = [0.3, 0.3, 0.3, 0.3, 0.3, 0.3]\n"
                    "ColorToRGB(-1, a)\n"
                    "Print(IntToString(Size(a)) + \" \" + DoubleToString(a[0] + a[1] + a[2] + a[3], 3))\n"
                    "ColorToRGB(RGBToColor(0.2, 0.4, 0.6, 0.8), a)\n"
                    "Print(DoubleToString(a[0], 3) + \" \" + DoubleToString(a[1], 3) + \" \" + DoubleToString(a[2], 3) + \" \" + DoubleToString(a[3], 3))",
                    "var a : Double Array\n"),
               "4 4.000|0.200 0.400 0.600 0.800");

    // Only a framed label has a fill and an outline; the knob ignores them.
    const auto out = run ("SetLabelColor(dial, -16711936) SetLabelColor(plate, -65536)\n"
                          "SetWidgetFillColor(plate, 255) SetWidgetOutlineColor(plate, 65280)\n"
                          "SetWidgetOutlineThickness(plate, 0) SetWidgetOutlineRoundness(plate, 5000)\n"
                          "SetWidgetOutlineThickness(dial, 7) SetWidgetFillColor(dial, 255)");
    EXPECT_EQ (out, "");
    // Thickness is kept within 1 to 99 and roundness within 0 to 999: 0 reads as 1 and 5000 as
    // 999, and the setters at the end of this script turn 500 into 99 and -5 into 0. For the knob
    // the getters return 0, although its own look has a thickness of 2.
    EXPECT_EQ (run ("Print(IntToString(GetLabelColor(dial)) + \" \" + IntToString(GetLabelColor(plate)))\n"
                    "Print(IntToString(GetWidgetFillColor(plate)) + \" \" + IntToString(GetWidgetOutlineColor(plate))"
                    " + \" \" + IntToString(GetWidgetOutlineThickness(plate)) + \" \" + IntToString(GetWidgetOutlineRoundness(plate)))\n"
                    "Print(IntToString(GetWidgetOutlineThickness(dial)) + \" \" + IntToString(GetWidgetFillColor(dial)))\n"
                    "SetWidgetOutlineThickness(plate, 500) SetWidgetOutlineRoundness(plate, -5)"),
               "-16711936 -65536|255 65280 1 999|0 0");
    EXPECT_EQ (label->look().getOutlineThickness(), 99);
    EXPECT_EQ (label->look().getOutlineRoundness(), 0);
    EXPECT_EQ (knob->look().getOutlineThickness(), 2) << "the knob's outline is untouched";
}

TEST_F (WidgetFunctions, AJobForAWidgetDeletedMeanwhileDoesNothing)
{
    // This does not use run(), which would pump the message loop and carry out the jobs while the
    // widget still exists.
    const auto result = compileRackspaceScript (eq.rack, "var dial : Widget\nInitialization\n"
                                                         " SetWidgetLabel(dial, \"late\") SetWidgetBounds(dial, [1, 1, 10, 10])\n"
                                                         " SetLabelColor(dial, 0) ResyncWidget(dial)\nEnd\n");
    ASSERT_EQ (result.status, CompileStatus::succeeded) << result.message;
    // The fixture's knob pointer dangles from here on, so nothing after this line may touch it.
    panelsOf (eq.rack).getPanel (0)->deleteWidget (knob);
    pump (100);   // the posted jobs find no widget and do nothing
    SUCCEED();
}

TEST_F (WidgetFunctions, ExternalWidgetsFollowTheirBindingAndNeverDangle)
{
    const int otherIndex = env.gig->addNewRackspace ("Other", false);
    RackSpace& other = *env.gig->getRackspace (otherIndex);
    // The other rackspace's panel owns this widget. Both "remote" and the reference "other" become
    // invalid when that rackspace is deleted below.
    auto* remote = panelsOf (other).getPanel (0)->addWidget (std::make_unique<VantorWidget> (&other, VantorWidget::knob, 0));
    remote->handle = "remote";
    remote->setCaption ("Far");

    const juce::String declarations = "var ew : ExternalWidget\n";
    // The value 1.25 is reduced to 0.25. Binding to the unknown rackspace "Nowhere" fails but
    // keeps the earlier binding, so the caption still reads "Far" and the renaming reaches the
    // remote widget. A blank rackspace name means the script's own rackspace, where "dial" is
    // found; "Other" has no widget of that handle.
    EXPECT_EQ (run ("Print(BoolToString(BindExternalWidget(ew, \"remote\", \"Other\")))\n"
                    "SetExternalWidgetValueEx(ew, 1.25)\n"
                    "SetExternalWidgetHideOnPresentation(ew, true)\n"
                    "Print(GetExternalWidgetLabel(ew) + \" \" + BoolToString(GetExternalWidgetHideState(ew)))\n"
                    "Print(BoolToString(BindExternalWidget(ew, \"remote\", \"Nowhere\")) + \" \" + GetExternalWidgetLabel(ew))\n"
                    "SetExternalWidgetLabel(ew, \"Renamed\")\n"
                    "Print(BoolToString(BindExternalWidget(ew, \"dial\", \"   \")) + \" \" + DoubleToString(GetExternalWidgetValue(ew), 2))\n"
                    "Print(BoolToString(BindExternalWidget(ew, \"dial\", \"Other\")) + \"[\" + GetExternalWidgetLabel(ew) + \"]\")",
                    declarations),
               "true|Far true|false Far|true " + juce::String (knob->currentValue(), 2) + "|false[]");
    EXPECT_NEAR (remote->currentValue(), 0.25f, 1.0e-6f);
    EXPECT_EQ (remote->getCaptionLabel().getText(), "Renamed");

    // The widget's rackspace goes; a bound external widget is left unbound.
    run ("BindExternalWidget(ew, \"remote\", \"Other\")", declarations);
    ASSERT_TRUE (env.gig->deleteRackspace (otherIndex));
    pump (50);
    EXPECT_EQ (run ("Print(BoolToString(BindExternalWidget(ew, \"remote\", \"Other\")))\n", declarations), "false");

    // A script that keeps its binding across the deletion finds nothing.
    const auto kept = compileRackspaceScript (eq.rack, "var ew : ExternalWidget\nvar dial : Widget\n"
                                                        "On WidgetValueChanged(v : Double) From dial\n"
                                                        " SetExternalWidgetValue(ew, 0.5)\n"
                                                        " Print(\"[\" + GetExternalWidgetLabel(ew) + \"]\" + DoubleToString(GetExternalWidgetValue(ew), 1))\n"
                                                        "End\n"
                                                        "Initialization BindExternalWidget(ew, \"plate\", \"\") End\n");
    ASSERT_EQ (kept.status, CompileStatus::succeeded) << kept.message;
    // With the log cleared here, the line looked for below can only come from the handler that
    // runs after the deletion.
    log.clear();
    panelsOf (eq.rack).getPanel (0)->deleteWidget (label);
    // Changing the knob starts the handler, whose external widget was bound to the label just
    // deleted. Setting its value must do nothing, and reading must give an empty caption and 0.0.
    knob->setValue (0.3f);
    waitForScriptThread();
    pump (50);
    EXPECT_TRUE (log.getLines().contains ("[]0.0")) << log.getLines().joinIntoString ("|");
}
