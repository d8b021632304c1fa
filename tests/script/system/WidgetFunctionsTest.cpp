// Widget, colour and external-widget functions in a rackspace script, on a panel whose
// knob is mapped to the equaliser plug-in: values, mappings, bounds, captions, curves,
// colours, handles that name no widget, and targets deleted while a job waits.
#include "ScriptOwnerHarness.h"
#include "../../engine/RackSpaceScriptFixture.h"
#include "../../widgets/EqualiserRack.h"
#include "script/system/SystemFunctionFamilies.h"
#include "script/vm/KVScriptSystemServices.h"
#include "engine/GlobalRackspace.h"
#include "widgets/VantorLabel.h"

#include "MessagePump.h"

using namespace kvtest;

namespace
{
/** Finds the gig's rackspaces by name, as the application does for external widgets. */
struct GigRackspaceLookup : public KVScriptSystemServices
{
    // The object registers itself as the one instance through which script functions reach the
    // services and withdraws on destruction, so only one lookup may be alive at a time and it must
    // outlive the scripts that use it.
    explicit GigRackspaceLookup (GigManager& g) : gig (g)   { setInstance (this); }
    ~GigRackspaceLookup() override                          { setInstance (nullptr); }

    KVScriptRackspace* findRackspaceByName (const juce::String& name) override
    {
        // An unknown name gives a negative index, which must not reach getRackspace. The null
        // returned instead is what makes BindExternalWidget report false for "Nowhere".
        const auto index = gig.getRackspaceIndexByName (name);
        return index >= 0 ? gig.getRackspace (index) : nullptr;
    }

    KVScriptRackspace* getGlobalRackspace() override        { return gig.getGlobalRackspace(); }
    // The widget functions need neither MIDI aliases nor OSC output, so this finds no device and
    // the two senders below drop their messages.
    bool findMidiInputDeviceForAlias (const juce::String&, juce::String&) override   { return false; }
    void sendOSCMessage (const juce::OSCMessage&, const juce::String&, int, bool) override {}
    void sendOSCBundle (const juce::OSCBundle&, const juce::String&, int, bool) override {}

    GigManager& gig;
};

struct WidgetFunctions : ::testing::Test
{
    // The order of these members matters: the rack and the lookup are built from the environment,
    // so it must come first, and it is then destroyed after them.
    EngineTestEnvironment env;
    EqualiserRack eq { env };
    GigRackspaceLookup lookup { *env.gig };
    ScriptLogCapture log;
    VantorWidget* knob = nullptr;
    VantorLabel* label = nullptr;

    WidgetFunctions()
    {
        // The script declares "eq" as a plug-in block, and that variable finds its plug-in by this
        // handle name, with script access enabled for the node.
        eq.rack.setNodeHandleName (eq.eqId, "eq");
        eq.rack.setNodeKVScriptEnabled (eq.eqId, true);
        knob = &eq.addWidget (0);
        // Script variables are tied to widgets by handle. The name "missing", which run() declares
        // as well, is deliberately given to no widget.
        knob->handle = "knob";
        // The panel takes ownership and the fixture keeps only a plain pointer. The cast is valid
        // because the object passed in is a VantorLabel.
        label = static_cast<VantorLabel*> (panelsOf (eq.rack).getPanel (0)->addWidget (std::make_unique<VantorLabel> (&eq.rack, 0)));
        label->handle = "label";
    }

    /** Runs the body as the rackspace's initialization, then the posted jobs; the
        lines it printed. */
    juce::String run (const juce::String& body, const juce::String& declarations = {})
    {
        // Clearing first keeps the lines of an earlier run out of this result, since several tests
        // call run() repeatedly on the same rack.
        log.clear();
        const auto result = compileRackspaceScript (eq.rack, "var knob, label, missing : Widget\nvar eq : PluginBlock\n"
                                                               + declarations + "Initialization\n" + body + "\nEnd\n");
        EXPECT_EQ (result.status, CompileStatus::succeeded) << result.message;
        // Widget changes made by a script are posted as jobs, so the message loop has to turn
        // before their effect can be checked.
        pump (50);
        eq.settle();

        // The declared but absent "missing" brings a warning with every compile, so such lines are
        // left out. Run-time errors stay in the result, and the tests for wrong arguments look for
        // them there.
        juce::StringArray printed;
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
    // SetWidgetValue limits its argument to 0 to 1, while SetWidgetValueEx keeps only the fraction
    // and cuts it to four decimals. So 1.0 becomes 0.0, and 0.123456 becomes 0.1234 where rounding
    // would give 0.1235.
    const Case cases[] = {
        { "SetWidgetValue(knob, 1.5)",         1.0f },
        { "SetWidgetValue(knob, -3.0)",        0.0f },
        { "SetWidgetValueEx(knob, 1.0)",       0.0f },
        { "SetWidgetValueEx(knob, 0.99995)",   0.9999f },
        { "SetWidgetValueEx(knob, 0.123456)",  0.1234f },
        { "SetWidgetValue(knob, 0.25)",        0.25f },
    };

    for (auto& c : cases)
    {
        run (c.call);
        EXPECT_NEAR (knob->currentValue(), c.widget, 1.0e-6f) << c.call;
        EXPECT_NEAR (eq.parameter (0).getValue(), c.widget, 1.0e-3f) << c.call << ": the mapped parameter follows";
    }

    // The reset value 2.0 is limited to 1.0. Resetting then moves the knob from 0.5 to 1.0, which
    // prints value 1.00, previous value 0.50 and reset value 1.00. The missing widget adds 0.00
    // and an empty name between the brackets.
    EXPECT_EQ (run ("SetWidgetResetValue(knob, 2.0)\n"
                    "SetWidgetValue(knob, 0.5)\n"
                    "ResetWidgetValue(knob)\n"
                    "Print(DoubleToString(GetWidgetValue(knob), 2) + \" \" + DoubleToString(GetWidgetPreviousValue(knob), 2)"
                    " + \" \" + DoubleToString(GetWidgetResetValue(knob), 2))\n"
                    "Print(DoubleToString(GetWidgetValue(missing), 2) + GetWidgetScriptName(knob) + \"[\" + GetWidgetScriptName(missing) + \"]\")"),
               "1.00 0.50 1.00|0.00knob[]");
}

TEST_F (WidgetFunctions, AMissingWidgetGivesDefaultsOrStopsTheSetters)
{
    // None of these calls may stop the script. The result reads as reset value 0.0, hide state
    // false, empty label and parameter text, -99999 for no mapping, colour 0, and 0.3 because the
    // curve of a missing widget returns its input.
    EXPECT_EQ (run ("ResetWidgetValue(missing) ResyncWidget(missing) SetWidgetLabel(missing, \"x\") RedrawWidgetCurve(missing)\n"
                    "SetLabelColor(missing, 0) SetWidgetOutlineThickness(missing, 4) MapWidgetToPlugin(missing, eq, 1)\n"
                    "Print(DoubleToString(GetWidgetResetValue(missing), 1) + BoolToString(GetWidgetHideState(missing))"
                    " + \"[\" + GetWidgetLabel(missing) + GetWidgetMappedParameterValue(missing) + \"]\""
                    " + IntToString(GetWidgetPluginMappedParameterNumber(missing, eq)) + IntToString(GetLabelColor(missing))"
                    " + DoubleToString(GetWidgetCurveValue(missing, 0.3), 1))"),
               "0.0false[]-9999900.3");

    for (auto* call : { "SetWidgetValue(missing, 0.5)", "SetWidgetValueEx(missing, 0.5)",
                        "SetWidgetResetValue(missing, 0.5)", "SetWidgetHideOnPresentation(missing, true)" })
    {
        // These four setters do stop the script, so the Print after the call must not run. The
        // error text itself remains in the result, because run() filters only the warnings.
        const auto out = run (juce::String (call) + "\nPrint(\"not reached\")");
        EXPECT_TRUE (out.contains ("Attempt to access missing widget")) << call << ": " << out;
        EXPECT_FALSE (out.contains ("not reached")) << call;
    }
}

TEST_F (WidgetFunctions, MappingsToTheBlockAndItsPseudoParameters)
{
    // Parameters count from 0, so this number is the first one past the end and must be refused
    // like -3.
    const auto count = eq.eq().getParameters().size();
    struct Case { int number; int reported; juce::String valueText; };
    // The numbers -2 and -1 are pseudo-parameters with texts of their own. Anything outside the
    // range leaves the knob unmapped, reported as -99999 and "No Plugin". The text for parameter 1
    // stays empty here, which means it is not compared.
    const Case cases[] = {
        { -2, -2, "Processing" },
        { -1, -1, "Closed" },
        { 1, 1, {} },
        { -3, -99999, "No Plugin" },
        { count, -99999, "No Plugin" },
    };

    for (auto& c : cases)
    {
        // The mapping and the reading are separate scripts, so the mapping must live on the widget
        // and survive a recompile. The empty output shows that a number out of range is not a
        // script error.
        const auto out = run ("MapWidgetToPlugin(knob, eq, " + juce::String (c.number) + ")");
        EXPECT_EQ (out, "");
        const auto read = run ("Print(IntToString(GetWidgetPluginMappedParameterNumber(knob, eq)) + \" \" + GetWidgetMappedParameterValue(knob))");
        // The output is split at its first space only, because a text such as "No Plugin" contains
        // another one.
        EXPECT_EQ (read.upToFirstOccurrenceOf (" ", false, false), juce::String (c.reported)) << c.number;

        if (c.valueText.isNotEmpty())
            EXPECT_EQ (read.fromFirstOccurrenceOf (" ", false, false), c.valueText) << c.number;
    }
}

TEST_F (WidgetFunctions, BoundsCaptionsAndVisibility)
{
    panelsOf (eq.rack).setSize (1200, 600);
    panelsOf (eq.rack).getPanel (0)->setBounds (0, 0, 1200, 400);

    // Too few and too many elements are both refused with an error, so an array is neither padded
    // nor cut to fit.
    EXPECT_TRUE (run ("SetWidgetBounds(knob, [1, 2, 3])").contains ("SetWidgetBounds: bounds array must contain exactly 4 elements"));
    EXPECT_TRUE (run ("SetWidgetBounds(knob, [1, 2, 3, 4, 5])").contains ("SetWidgetBounds: bounds array must contain exactly 4 elements"));

    run ("SetWidgetBounds(knob, [30, 40, 80, 90])\n"
         "SetWidgetLabel(knob, \"first\")\n"
         "SetWidgetLabel(knob, \"second\")\n"
         "SetWidgetHideOnPresentation(label, true)");
    // Script coordinates start inside the panel's margin, so the margin is added to the position
    // 30, 40 but not to the size 80 by 90. Reading the bounds back below takes it off again.
    EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (30 + VantorWidget::panelMarginX, 40 + VantorWidget::panelMarginY, 80, 90));
    EXPECT_EQ (knob->getShownCaption(), "second");
    EXPECT_TRUE (label->hideInPresentationView);
    EXPECT_FALSE (label->isVisible());

    // The array starts with ten elements, so the size of 4 shows that GetWidgetBounds resizes it
    // and does not just overwrite the front.
    EXPECT_EQ (run ("b = [9, 9, 9, 9, 9, 9, 9, 9, 9, 9]\n"
                    "GetWidgetBounds(knob, b)\n"
                    "Print(IntToString(Size(b)) + \":\" + IntToString(b[0]) + \",\" + IntToString(b[1]) + \",\" + IntToString(b[2]) + \",\" + IntToString(b[3]))\n"
                    "Print(GetWidgetLabel(knob) + \" \" + BoolToString(GetWidgetHideState(label)))",
                    "var b : Integer Array\n"),
               "4:30,40,80,90|second true");
}

TEST_F (WidgetFunctions, CurvePointsAreReadAndWritten)
{
    // An untouched curve returns its input, and 7.0 is limited to 1.0. The written 2.0 is stored
    // as 1.0 too. Raising the point at 0.5 to 0.8 leaves 0.6 as it was, so a write changes single
    // points and does not bend the curve around them.
    EXPECT_EQ (run ("Print(DoubleToString(GetWidgetCurveValue(knob, 0.3), 3) + \" \" + DoubleToString(GetWidgetCurveValue(knob, 7.0), 3))\n"
                    "SetWidgetCurveValue(knob, 0.5, 0.8)\n"
                    "SetWidgetCurveValue(knob, 0.25, 2.0)\n"
                    "RedrawWidgetCurve(knob)\n"
                    "Print(DoubleToString(GetWidgetCurveValue(knob, 0.5), 3) + \" \" + DoubleToString(GetWidgetCurveValue(knob, 0.25), 3)"
                    " + \" \" + DoubleToString(GetWidgetCurveValue(knob, 0.6), 3))"),
               "0.300 1.000|0.800 1.000 0.600");
}

TEST_F (WidgetFunctions, ColoursAndTheLabelsShape)
{
    struct Case { const char* args; std::int32_t colour; };
    // Arguments come as red, green, blue, alpha and are packed with alpha in the highest byte. A
    // half, 127.5 of 255, rounds up to 80 hex in a colour channel but is cut to 7f in alpha, as
    // the last case shows. Components outside 0 to 1 are limited, so 2 gives ff and -1 gives 00.
    const Case cases[] = {
        { "1, 1, 1, 1", -1 },
        { "0, 0, 0, 0", 0 },
        { "1, 0.5, 0, 1", (std::int32_t) 0xffff8000u },
        { "2, -1, 0.5, 0.5", (std::int32_t) 0x7fff0080u },
    };

    for (auto& c : cases)
        EXPECT_EQ (run (juce::String ("Print(IntToString(RGBToColor(") + c.args + ")))"), juce::String (c.colour)) << c.args;

    // The six elements are cut to four, and opaque white sums to 4.000. The second colour uses
    // multiples of 0.2, which are whole bytes (51, 102, 153, 204) and therefore come back
    // unchanged.
    EXPECT_EQ (run ("a = [0.3, 0.3, 0.3, 0.3, 0.3, 0.3]\n"
                    "ColorToRGB(-1, a)\n"
                    "Print(IntToString(Size(a)) + \" \" + DoubleToString(a[0] + a[1] + a[2] + a[3], 3))\n"
                    "ColorToRGB(RGBToColor(0.2, 0.4, 0.6, 0.8), a)\n"
                    "Print(DoubleToString(a[0], 3) + \" \" + DoubleToString(a[1], 3) + \" \" + DoubleToString(a[2], 3) + \" \" + DoubleToString(a[3], 3))",
                    "var a : Double Array\n"),
               "4 4.000|0.200 0.400 0.600 0.800");

    // Only a framed label has a fill and an outline; the knob ignores them.
    const auto out = run ("SetLabelColor(knob, -16711936) SetLabelColor(label, -65536)\n"
                          "SetWidgetFillColor(label, 255) SetWidgetOutlineColor(label, 65280)\n"
                          "SetWidgetOutlineThickness(label, 0) SetWidgetOutlineRoundness(label, 5000)\n"
                          "SetWidgetOutlineThickness(knob, 7) SetWidgetFillColor(knob, 255)");
    EXPECT_EQ (out, "");
    // The thickness 0 is raised to 1 and the roundness 5000 lowered to 999. The knob accepts a
    // label colour, yet reads 0 for outline and fill. The two setters at the end run after the
    // prints, so their limits are checked on the label itself.
    EXPECT_EQ (run ("Print(IntToString(GetLabelColor(knob)) + \" \" + IntToString(GetLabelColor(label)))\n"
                    "Print(IntToString(GetWidgetFillColor(label)) + \" \" + IntToString(GetWidgetOutlineColor(label))"
                    " + \" \" + IntToString(GetWidgetOutlineThickness(label)) + \" \" + IntToString(GetWidgetOutlineRoundness(label)))\n"
                    "Print(IntToString(GetWidgetOutlineThickness(knob)) + \" \" + IntToString(GetWidgetFillColor(knob)))\n"
                    "SetWidgetOutlineThickness(label, 500) SetWidgetOutlineRoundness(label, -5)"),
               "-16711936 -65536|255 65280 1 999|0 0");
    EXPECT_EQ (label->outlineThick, 99);
    EXPECT_EQ (label->outlineRound, 0);
    EXPECT_EQ (knob->outlineThick, 2) << "the knob's outline is untouched";
}

TEST_F (WidgetFunctions, AJobForAWidgetDeletedMeanwhileDoesNothing)
{
    // The script is compiled directly and not through run(), which would pump the message loop and
    // carry out the jobs before the widget could be deleted.
    const auto result = compileRackspaceScript (eq.rack, "var knob : Widget\nInitialization\n"
                                                         " SetWidgetLabel(knob, \"late\") SetWidgetBounds(knob, [1, 1, 10, 10])\n"
                                                         " SetLabelColor(knob, 0) ResyncWidget(knob)\nEnd\n");
    ASSERT_EQ (result.status, CompileStatus::succeeded) << result.message;
    // The knob pointer of the fixture is dangling from here on and must not be used in the rest of
    // this test.
    panelsOf (eq.rack).getPanel (0)->deleteWidget (knob);
    pump (100);   // the posted jobs find no widget and do nothing
    SUCCEED();
}

TEST_F (WidgetFunctions, ExternalWidgetsFollowTheirBindingAndNeverDangle)
{
    const int otherIndex = env.gig->addNewRackspace ("Other", false);
    RackSpace& other = *env.gig->getRackspace (otherIndex);
    auto* remote = panelsOf (other).getPanel (0)->addWidget (std::make_unique<VantorWidget> (&other, VantorWidget::knob, 0));
    remote->handle = "remote";
    remote->setCaption ("Far");

    const juce::String declarations = "var ew : ExternalWidget\n";
    // An unknown rackspace leaves the old binding alone, so "Far" is still read and the new label
    // reaches the remote widget. A blank rackspace name means the script's own rackspace. A known
    // rackspace without such a widget clears the binding, hence the empty brackets at the end.
    EXPECT_EQ (run ("Print(BoolToString(BindExternalWidget(ew, \"remote\", \"Other\")))\n"
                    "SetExternalWidgetValueEx(ew, 1.25)\n"
                    "SetExternalWidgetHideOnPresentation(ew, true)\n"
                    "Print(GetExternalWidgetLabel(ew) + \" \" + BoolToString(GetExternalWidgetHideState(ew)))\n"
                    "Print(BoolToString(BindExternalWidget(ew, \"remote\", \"Nowhere\")) + \" \" + GetExternalWidgetLabel(ew))\n"
                    "SetExternalWidgetLabel(ew, \"Renamed\")\n"
                    "Print(BoolToString(BindExternalWidget(ew, \"knob\", \"   \")) + \" \" + DoubleToString(GetExternalWidgetValue(ew), 2))\n"
                    "Print(BoolToString(BindExternalWidget(ew, \"knob\", \"Other\")) + \"[\" + GetExternalWidgetLabel(ew) + \"]\")",
                    declarations),
               "true|Far true|false Far|true 0.00|false[]");
    // The value 1.25 went through the Ex setter, which keeps the fraction 0.25, as it does for the
    // rackspace's own widgets.
    EXPECT_NEAR (remote->currentValue(), 0.25f, 1.0e-6f);
    EXPECT_EQ (remote->getShownCaption(), "Renamed");

    // The widget's rackspace goes; a bound external widget is left unbound.
    run ("BindExternalWidget(ew, \"remote\", \"Other\")", declarations);
    // The script that has just run still holds a binding to the remote widget, so the deletion
    // must undo it before anything follows the pointer.
    ASSERT_TRUE (env.gig->deleteRackspace (otherIndex));
    pump (50);
    EXPECT_EQ (run ("Print(BoolToString(BindExternalWidget(ew, \"remote\", \"Other\")))\n", declarations), "false");

    // A script that keeps its binding across the deletion finds nothing.
    const auto kept = compileRackspaceScript (eq.rack, "var ew : ExternalWidget\nvar knob : Widget\n"
                                                        "On WidgetValueChanged(v : Double) From knob\n"
                                                        " SetExternalWidgetValue(ew, 0.5)\n"
                                                        " Print(\"[\" + GetExternalWidgetLabel(ew) + \"]\" + DoubleToString(GetExternalWidgetValue(ew), 1))\n"
                                                        "End\n"
                                                        "Initialization BindExternalWidget(ew, \"label\", \"\") End\n");
    // This script binds once, in its initialization, and is not compiled again. Its callback
    // therefore works with whatever the deletion has left of the binding.
    ASSERT_EQ (kept.status, CompileStatus::succeeded) << kept.message;
    log.clear();
    panelsOf (eq.rack).getPanel (0)->deleteWidget (label);
    // Moving the knob fires the callback after the label is gone. Setting an unbound external
    // widget does not stop the script, so the Print is reached and shows an empty label and the
    // value 0.0.
    knob->setValue (0.3f);
    drainScriptCallbacks();
    pump (50);
    EXPECT_TRUE (log.getLines().contains ("[]0.0")) << log.getLines().joinIntoString ("|");
}
