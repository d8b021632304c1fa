/*
 * Fills the catalogue's table with lambdas, keyed by group and function name, that scripts call
 * later through the runtime engine. A lambda takes its arguments off the engine's stack, last
 * argument first, resolves its widget and pushes its result, if it has one. Reads answer straight
 * from the widget, while many changes are captured by value and posted, so a read right after such
 * a change may still show the old state. The first registration method works on widget handles,
 * the second on external widget objects that must first be bound by name. The colour and fraction
 * arithmetic stands apart from the widgets and is shared by both.
 */
#include "scriptsystem/SystemFunctionFamilies.h"
#include "scriptsystem/ScriptTargets.h"
#include "script/vm/ExternalWidget.h"
#include "script/vm/KVSDynamicArrayInstance.h"
#include "script/vm/KVScriptRackspace.h"
#include "script/vm/KVScriptSystemFunctionRuntimeException.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "pluginwindows/WiringHost.h"
#include "widgets/KVVisualScaleEditor.h"
#include "widgets/VantorLabel.h"
#include "widgets/VantorWidget.h"
#include <cmath>

/*
    The widget functions: values, captions, bounds, visibility, scale curves, bindings
    to plug-in parameters, colours and outlines, and external widgets bound by name.

    A handle that names no live widget (null, -1, or a widget deleted since) gives the
    default or does nothing; the setters of value, reset value and visibility raise
    "Attempt to access missing widget" instead. Values are read and set on the script's
    thread (the widget copes with that); whatever touches the component (bounds,
    visibility, captions, colours, bindings) is posted to the message thread, where the
    widget is looked up again by its id.
*/
namespace
{
    using Table = SystemFunctionCatalogue::ImplementationTable;
    using G = SystemFunctionCatalogue::Group;
    using IntArray = KVSDynamicArrayInstance<int>;
    using DoubleArray = KVSDynamicArrayInstance<double>;

    // Takes one reference off the stack whether or not a widget is found, so the stack stays in
    // step. Callers must test the result for null.
    VantorWidget* popWidget (RuntimeEngine& e)      { return ScriptTargets::widgetOf (e.popReference()); }
    // Raises the script error itself when no widget is found, so callers take their other
    // arguments off the stack first and can then use the result without a test.
    VantorWidget& popRequiredWidget (RuntimeEngine& e) { return ScriptTargets::requireWidget (e.popReference()); }

    /** Label widgets of the framed style draw a shape with fill and outline. */
    bool hasShape (const VantorWidget& w)           { return (w.getType() == VantorWidget::label) && w.getStyle() == 0; }

    juce::uint32 textColourOf (const VantorWidget& w)
    {
        // A VantorLabel holds a text colour of its own, which wins over the one in the look.
        if (auto* label = dynamic_cast<const VantorLabel*> (&w))
            return label->getLabelTextColour();

        return w.look().getTextColour();
    }

    void setTextColour (VantorWidget& w, juce::uint32 argb)
    {
        // The colour is kept in up to three places, and all must agree: textColourOf reads the
        // label's own copy first, so setting the look alone would leave GetLabelColor reporting
        // the old colour for a label.
        w.look().setTextColour (argb);

        if (auto* label = dynamic_cast<VantorLabel*> (&w))
            label->setLabelTextColour (argb);

        w.getCaptionLabel().setColour (juce::Label::textColourId, juce::Colour (argb));
        w.repaint();
    }

    /** The curve's table index for an input 0..1 (may lie outside 0..1000). */
    double curveIndex (const KVVisualScaleEditor& curve, double x)
    {
        // Turns the input into percent, takes the distance from the curve's minimum and rounds to
        // the nearest entry. With a minimum of 0 and an input scale of 10, x = 0.25 gives 250;
        // with a minimum of 50 it gives -250. The result stays a double so that callers can check
        // the range before they cast it to an index.
        return std::round ((x * 100.0 - curve.getMinimum()) * curve.getInputScale());
    }
}

// Packs the four parts as alpha, red, green, blue from the top byte down, after limiting each to
// 0..1. The result is signed because script integers are: opaque white, 0xFFFFFFFF, comes out as
// -1.
std::int32_t WidgetFunctionMath::colourFromRgba (double red, double green, double blue, double alpha) noexcept
{
    // Colour parts round to the nearest byte: 0.5 gives 127.5 and so 128.
    auto byte = [] (double v) { return (std::uint32_t) std::round (juce::jlimit (0.0, 1.0, v) * 255.0); };

    const auto a = (float) juce::jlimit (0.0, 1.0, alpha);
    // Alpha is cut off rather than rounded, so 0.5 gives 127.998 and becomes 127, one less than a
    // colour part of 0.5. The factor just under 256 still brings back a byte that ColorToRGB has
    // split: 128 / 255 gives about 128.5 and so 128 again. Changing the factor to 255 would risk
    // losing one step on such a round trip.
    const std::uint32_t alphaByte = a <= 0.0f ? 0u : a >= 1.0f ? 255u : (std::uint32_t) (a * 255.996f);

    return (std::int32_t) ((alphaByte << 24) | (byte (red) << 16) | (byte (green) << 8) | byte (blue));
}

// Keeps the first four decimals of the fractional part, cut off and not rounded: 1.23456 scales to
// 12345, leaves 2345 and returns 0.2345. Whole numbers give 0. The sign is kept, as the integer
// remainder follows the dividend: -1.25 returns -0.25.
double WidgetFunctionMath::fractionModulo (double value) noexcept
{
    // NaN and the infinities have no fraction, and NaN would pass through the limit below into an
    // undefined integer conversion.
    if (! std::isfinite (value))
        return 0.0;

    // The limits lie just inside the 64-bit integer range, because converting a double beyond it
    // is undefined. They also catch a large finite value whose product with 10000 overflows to
    // infinity.
    const auto scaled = (std::int64_t) juce::jlimit (-9.0e18, 9.0e18, value * 10000.0);
    return (double) (scaled % 10000) / 10000.0;
}

// Only registers: the lambdas run later, when a script calls them, so they must not hold
// references to locals of this method. Assigning through the key means a second entry with the
// same group and name would replace the first.
void SystemFunctionFamilies::addWidgetFunctions (Table& t)
{
    //==============================================================================
    // Values

    t[{ G::widgetsAndGraphics, "GetWidgetValue" }] = [] (RuntimeEngine& e)
    {
        auto* w = popWidget (e);
        e.pushDouble (w != nullptr ? (double) w->currentValue() : 0.0);
    };

    t[{ G::widgetsAndGraphics, "GetWidgetPreviousValue" }] = [] (RuntimeEngine& e)
    {
        auto* w = popWidget (e);
        e.pushDouble (w != nullptr ? (double) w->valueState().getPreviousValue() : 0.0);
    };

    t[{ G::widgetsAndGraphics, "SetWidgetValue" }] = [] (RuntimeEngine& e)
    {
        // The value is taken first because it is the last argument; the widget's reference lies
        // beneath it.
        const auto value = e.popDouble();
        popRequiredWidget (e).setValue ((float) juce::jlimit (0.0, 1.0, value));
    };

    t[{ G::widgetsAndGraphics, "SetWidgetValueEx" }] = [] (RuntimeEngine& e)
    {
        const auto value = e.popDouble();
        // The limit comes before the reduction, so 0.98765 is set as 0.9876, while 1.0 and
        // anything above it are set as 0.0.
        popRequiredWidget (e).setValue ((float) WidgetFunctionMath::fractionModulo (juce::jlimit (0.0, 1.0, value)));
    };

    t[{ G::widgetsAndGraphics, "SetWidgetResetValue" }] = [] (RuntimeEngine& e)
    {
        const auto value = e.popDouble();
        popRequiredWidget (e).setResetValue (juce::jlimit (0.0, 1.0, value));
    };

    t[{ G::widgetsAndGraphics, "GetWidgetResetValue" }] = [] (RuntimeEngine& e)
    {
        auto* w = popWidget (e);
        e.pushDouble (w != nullptr ? w->valueState().getResetValue() : 0.0);
    };

    t[{ G::widgetsAndGraphics, "ResetWidgetValue" }] = [] (RuntimeEngine& e)
    {
        // The reset value is read from the widget at the time of the call, and a missing widget is
        // passed over without an error, unlike in SetWidgetResetValue.
        if (auto* w = popWidget (e))
            w->setValue ((float) w->valueState().getResetValue());
    };

    // The value last reflected is kept before the widget's MIDI inversion, which the
    // send applies once; before anything was reflected the current value goes out.
    t[{ G::widgetsAndGraphics, "ResyncWidget" }] = [] (RuntimeEngine& e)
    {
        if (auto* w = popWidget (e))
            ScriptTargets::postToWidget (*w, [] (VantorWidget& live)
            {
                // A negative reflected value stands for nothing reflected yet. The test includes 0
                // so that a control last reflected at its lowest position is sent as such and not
                // replaced by the current value.
                live.binding().sendReflectedMidi (live.binding().getLastReflectedValue() >= 0.0f ? live.binding().getLastReflectedValue() : live.currentValue(), true);
            });
    };

    //==============================================================================
    // Caption, handle and mapped parameter

    t[{ G::widgetsAndGraphics, "SetWidgetLabel" }] = [] (RuntimeEngine& e)
    {
        const auto text = e.popString();

        // Posted in order, so the last of several calls is the caption that stays.
        if (auto* w = popWidget (e))
            ScriptTargets::postToWidget (*w, [text] (VantorWidget& live) { live.setCaption (text, true); });
    };

    t[{ G::widgetsAndGraphics, "GetWidgetLabel" }] = [] (RuntimeEngine& e)
    {
        auto* w = popWidget (e);
        e.pushString (w != nullptr ? w->getCaptionLabel().getText() : juce::String());
    };

    t[{ G::widgetsAndGraphics, "GetWidgetScriptName" }] = [] (RuntimeEngine& e)
    {
        auto* w = popWidget (e);
        e.pushString (w != nullptr ? w->binding().getHandle() : juce::String());
    };

    t[{ G::widgetsAndGraphics, "GetWidgetMappedParameterValue" }] = [] (RuntimeEngine& e)
    {
        auto* w = popWidget (e);

        // The three answers differ for the script: an empty text for a missing widget, "No Plugin"
        // for a widget without a mapping, otherwise the parameter's own text. A node id of 0
        // counts as no mapping even if the widget calls itself mapped.
        if (w == nullptr)
            e.pushString (juce::String());
        else if (! w->isMapped() || w->getMappedNodeId() == 0)
            e.pushString ("No Plugin");
        else
            e.pushString (w->binding().getParameterValueText());
    };

    t[{ G::widgetsAndGraphics, "MapWidgetToPlugin" }] = [] (RuntimeEngine& e)
    {
        const auto parameterNumber = e.popInt();
        auto& node = ScriptTargets::requireBlock (e, e.popReference());
        auto* w = popWidget (e);
        auto* processor = node.getProcessor();

        // Node id 0 means no plug-in, and it stays so unless one of the cases below accepts the
        // number. -1 picks the editor, -2 the bypass, and 0 up to the parameter count less one a
        // real parameter. For a plug-in with 10 parameters, 9 maps the last one, while 10 or -3
        // clears the widget's mapping.
        juce::uint32 nodeId = 0;
        int parameter = -1;

        if (parameterNumber == -1)
        {
            nodeId = node.nodeID.uid;
            parameter = VantorWidget::editorParameter;
        }
        else if (parameterNumber == -2)
        {
            nodeId = node.nodeID.uid;
            parameter = VantorWidget::bypassParameter;
        }
        else if (parameterNumber >= 0 && processor != nullptr && parameterNumber < processor->getParameters().size())
        {
            nodeId = node.nodeID.uid;
            parameter = parameterNumber;
        }

        // A block without a processor leaves the existing mapping as it was, even for -1 and -2,
        // whereas an unknown number on a working block goes on and clears it.
        if (w == nullptr || processor == nullptr)
            return;

        ScriptTargets::postToWidget (*w, [nodeId, parameter] (VantorWidget& live)
        {
            // With node id 0 the parameter is left alone; GetWidgetPluginMappedParameterNumber
            // looks at the node id before the parameter, so a leftover number is not reported.
            live.setMappedNode (nodeId);

            if (nodeId != 0)
                live.setMappedParameter (parameter);
        });
    };

    // The block is not consulted: the widget holds one mapping whatever block is named.
    t[{ G::widgetsAndGraphics, "GetWidgetPluginMappedParameterNumber" }] = [] (RuntimeEngine& e)
    {
        // The block's reference must still be taken off the stack, or popWidget would receive it
        // in place of the widget's.
        e.popReference();
        auto* w = popWidget (e);
        const auto parameter = w != nullptr && w->getMappedNodeId() != 0 ? w->getMappedParameter() : -1;

        // Translates the widget's internal numbers back to those MapWidgetToPlugin accepts, with
        // -99999 for no mapping or no widget. This test runs first, so the bypass and editor
        // constants must not be negative or they would be reported as unmapped.
        if (parameter < 0)
            e.pushInt (-99999);
        else if (parameter == VantorWidget::bypassParameter)
            e.pushInt (-2);
        else if (parameter == VantorWidget::editorParameter)
            e.pushInt (-1);
        else
            e.pushInt (parameter);
    };

    //==============================================================================
    // Bounds and visibility

    t[{ G::widgetsAndGraphics, "SetWidgetBounds" }] = [] (RuntimeEngine& e)
    {
        auto* bounds = e.popObject<IntArray>();
        auto* w = popWidget (e);

        // Checked before the elements are read, and also when the widget is missing, so a wrong
        // array raises an error either way.
        if (bounds->getLength() != 4)
            throwSystemFunctionRuntimeException ("SetWidgetBounds: bounds array must contain exactly 4 elements");

        // Scripts count positions from inside the panel's margins, the component from outside
        // them, so the margins are added here and taken off again in GetWidgetBounds. The
        // rectangle is built now so that the posted change does not depend on the script's array,
        // which may change before it runs.
        const juce::Rectangle<int> area (bounds->elements[0] + VantorWidget::panelMarginX,
                                         bounds->elements[1] + VantorWidget::panelMarginY,
                                         bounds->elements[2], bounds->elements[3]);

        if (w != nullptr)
            ScriptTargets::postToWidget (*w, [area] (VantorWidget& live)
            {
                live.setBounds (area);
                // Must come before the placement is stored: the constraint may move the widget,
                // and the stored position and relative values have to describe where it ended up,
                // not where the script asked for it.
                live.constrainToPanel();
                live.placement().setLastPosition (live.getPosition());
                live.placement().storeRelativePosition();
                live.placement().storeRelativeSize();
            });
    };

    t[{ G::widgetsAndGraphics, "GetWidgetBounds" }] = [] (RuntimeEngine& e)
    {
        auto* bounds = e.popObject<IntArray>();
        auto* w = popWidget (e);
        const auto area = w != nullptr ? w->getBounds() : juce::Rectangle<int> (VantorWidget::panelMarginX, VantorWidget::panelMarginY, 0, 0);

        // The script's array may arrive with any length, so it is sized before the four elements
        // are written.
        bounds->setLength (4);
        bounds->elements[0] = area.getX() - VantorWidget::panelMarginX;
        bounds->elements[1] = area.getY() - VantorWidget::panelMarginY;
        bounds->elements[2] = area.getWidth();
        bounds->elements[3] = area.getHeight();
    };

    t[{ G::widgetsAndGraphics, "SetWidgetHideOnPresentation" }] = [] (RuntimeEngine& e)
    {
        const bool hide = e.popInt() > 0;
        // The widget is required here, on the script's thread, so that a missing one raises the
        // error in the script and not inside the posted change.
        ScriptTargets::postToWidget (popRequiredWidget (e), [hide] (VantorWidget& live)
        {
            live.setHiddenInPresentation (hide);
            live.repaint();
        });
    };

    t[{ G::widgetsAndGraphics, "GetWidgetHideState" }] = [] (RuntimeEngine& e)
    {
        auto* w = popWidget (e);
        e.pushInt (w != nullptr && w->look().isHiddenInPresentation() ? 1 : 0);
    };

    //==============================================================================
    // The scale curve

    t[{ G::widgetsAndGraphics, "GetWidgetCurveValue" }] = [] (RuntimeEngine& e)
    {
        const auto x = juce::jlimit (0.0, 1.0, e.popDouble());
        auto* w = popWidget (e);

        if (w == nullptr)
        {
            // Without a widget there is no curve, so the input comes back unchanged after its
            // limit to 0..1, not as 0 like the other value reads.
            e.pushDouble (x);
            return;
        }

        const auto& curve = w->valueState().getScaleEditor();
        const auto i = curveIndex (curve, x);
        // Curve points are in percent, hence the division by 100 on the next line. An input the
        // table does not cover passes through unshaped: x = 0.1 on a curve whose minimum is 50
        // gives 10 percent and so 0.1.
        const auto p = i >= 0.0 && i <= (double) KVVisualScaleEditor::lastIndex ? curve.getPoint ((int) i) : x * 100.0;
        e.pushDouble (juce::jlimit (0.0, 1.0, p / 100.0));
    };

    t[{ G::widgetsAndGraphics, "SetWidgetCurveValue" }] = [] (RuntimeEngine& e)
    {
        const auto y = juce::jlimit (0.0, 1.0, e.popDouble());
        const auto x = juce::jlimit (0.0, 1.0, e.popDouble());
        auto* w = popWidget (e);

        if (w == nullptr)
            return;

        auto& curve = w->valueState().getScaleEditor();
        const auto i = curveIndex (curve, x);

        // An input beyond the table is ignored rather than moved to the nearest end, which would
        // overwrite a point the script did not name.
        if (i < 0.0 || i > (double) KVVisualScaleEditor::lastIndex)
            return;

        // The output is held within the curve's own range, in percent: y = 0.9 on a curve with a
        // maximum of 80 is stored as 80. The point is written at once and nothing is posted here,
        // so a script can set many points and then call RedrawWidgetCurve once.
        const auto v = juce::jlimit (curve.getMinimum(), curve.getMaximum(), y * 100.0);
        curve.setCurvePoints (x * 100.0, x * 100.0, v);
    };

    t[{ G::widgetsAndGraphics, "RedrawWidgetCurve" }] = [] (RuntimeEngine& e)
    {
        if (auto* w = popWidget (e))
            ScriptTargets::postToWidget (*w, [] (VantorWidget& live) { live.valueState().getScaleEditor().repaintAll(); });
    };

    //==============================================================================
    // Colours and outline

    t[{ G::widgetsAndGraphics, "RGBToColor" }] = [] (RuntimeEngine& e)
    {
        const auto alpha = e.popDouble();
        const auto blue = e.popDouble();
        const auto green = e.popDouble();
        const auto red = e.popDouble();
        e.pushInt (WidgetFunctionMath::colourFromRgba (red, green, blue, alpha));
    };

    t[{ G::widgetsAndGraphics, "ColorToRGB" }] = [] (RuntimeEngine& e)
    {
        auto* rgba = e.popObject<DoubleArray>();
        const auto colour = (std::uint32_t) e.popInt();
        // Puts the parts in the order red, green, blue, alpha, though alpha is the top byte of the
        // number. 0x80FF0040 becomes 1.0, 0.0, about 0.251 and about 0.502.
        const std::uint32_t shifts[] = { 16, 8, 0, 24 };

        rgba->setLength (4);

        for (int i = 0; i < 4; ++i)
            rgba->elements[i] = (double) ((float) ((colour >> shifts[i]) & 0xffu) / 255.0f);
    };

    t[{ G::widgetsAndGraphics, "SetLabelColor" }] = [] (RuntimeEngine& e)
    {
        const auto colour = (juce::uint32) e.popInt();

        if (auto* w = popWidget (e))
            ScriptTargets::postToWidget (*w, [colour] (VantorWidget& live) { setTextColour (live, colour); });
    };

    t[{ G::widgetsAndGraphics, "GetLabelColor" }] = [] (RuntimeEngine& e)
    {
        auto* w = popWidget (e);
        e.pushInt (w != nullptr ? (std::int32_t) textColourOf (*w) : 0);
    };

    // Builds the setters for fill and outline, which differ in how they limit the value and where
    // they store it. The returned lambda holds copies of both functions, since it outlives this
    // method's locals.
    auto shapeSetter = [] (std::function<int (int)> limit, std::function<void (VantorWidget&, int)> store)
    {
        return [limit, store] (RuntimeEngine& e)
        {
            const auto value = limit (e.popInt());

            // The value is already off the stack, so skipping a missing widget or one without a
            // shape leaves nothing behind. The shape is tested when the script calls, not again
            // when the posted change runs.
            if (auto* w = popWidget (e); w != nullptr && hasShape (*w))
                ScriptTargets::postToWidget (*w, [store, value] (VantorWidget& live)
                {
                    store (live, value);
                    live.repaint();
                });
        };
    };

    // The matching reads. A missing widget and one without a shape both give 0, which a script
    // cannot tell from a stored 0.
    auto shapeGetter = [] (std::function<int (const VantorWidget&)> read)
    {
        return [read] (RuntimeEngine& e)
        {
            auto* w = popWidget (e);
            e.pushInt (w != nullptr && hasShape (*w) ? read (*w) : 0);
        };
    };

    // Colours use the full 32 bits, including values that are negative as script integers, so no
    // limit may be applied to them.
    auto asIs = [] (int v) { return v; };

    t[{ G::widgetsAndGraphics, "SetWidgetFillColor" }]
        = shapeSetter (asIs, [] (VantorWidget& w, int v) { w.look().setBackgroundColour ((juce::uint32) v); });
    t[{ G::widgetsAndGraphics, "GetWidgetFillColor" }]
        = shapeGetter ([] (const VantorWidget& w) { return (int) w.look().getBackgroundColour(); });
    t[{ G::widgetsAndGraphics, "SetWidgetOutlineColor" }]
        = shapeSetter (asIs, [] (VantorWidget& w, int v) { w.look().setOutlineColour ((juce::uint32) v); });
    t[{ G::widgetsAndGraphics, "GetWidgetOutlineColor" }]
        = shapeGetter ([] (const VantorWidget& w) { return (int) w.look().getOutlineColour(); });
    // Limited to 1..99, so a script asking for 0 gets an outline of 1.
    t[{ G::widgetsAndGraphics, "SetWidgetOutlineThickness" }]
        = shapeSetter ([] (int v) { return juce::jlimit (1, 99, v); }, [] (VantorWidget& w, int v) { w.look().setOutlineThickness (v); });
    t[{ G::widgetsAndGraphics, "GetWidgetOutlineThickness" }]
        = shapeGetter ([] (const VantorWidget& w) { return w.look().getOutlineThickness(); });
    // Here 0 is allowed, unlike for the thickness; the range is 0..999.
    t[{ G::widgetsAndGraphics, "SetWidgetOutlineRoundness" }]
        = shapeSetter ([] (int v) { return juce::jlimit (0, 999, v); }, [] (VantorWidget& w, int v) { w.look().setOutlineRoundness (v); });
    t[{ G::widgetsAndGraphics, "GetWidgetOutlineRoundness" }]
        = shapeGetter ([] (const VantorWidget& w) { return w.look().getOutlineRoundness(); });
}

// These take an external widget object instead of a handle and look up its bound widget on each
// call. An object without a live widget gives the default or does nothing; no function here uses
// the lookup that raises an error.
void SystemFunctionFamilies::addExternalWidgetFunctions (Table& t)
{
    t[{ G::externalWidgets, "GetExternalWidgetLabel" }] = [] (RuntimeEngine& e)
    {
        auto* w = ScriptTargets::boundWidget (*e.popObject<ExternalWidget>());
        e.pushString (w != nullptr ? w->getCaptionLabel().getText() : juce::String());
    };

    t[{ G::externalWidgets, "SetExternalWidgetLabel" }] = [] (RuntimeEngine& e)
    {
        const auto text = e.popString();

        if (auto* w = ScriptTargets::boundWidget (*e.popObject<ExternalWidget>()))
            ScriptTargets::postToWidget (*w, [text] (VantorWidget& live) { live.setCaption (text, false, false); });
    };

    t[{ G::externalWidgets, "GetExternalWidgetValue" }] = [] (RuntimeEngine& e)
    {
        auto* w = ScriptTargets::boundWidget (*e.popObject<ExternalWidget>());
        e.pushDouble (w != nullptr ? (double) w->currentValue() : 0.0);
    };

    // Builds both value setters. The value is not limited to 0..1 here, unlike in SetWidgetValue:
    // 1.25 is passed on as 1.25 by the plain setter and as 0.25 by the reducing one. As the change
    // is posted, GetExternalWidgetValue may still return the old value straight afterwards.
    auto valueSetter = [] (bool reduce)
    {
        return [reduce] (RuntimeEngine& e)
        {
            const auto value = e.popDouble();
            const auto v = (float) (reduce ? WidgetFunctionMath::fractionModulo (value) : value);

            if (auto* w = ScriptTargets::boundWidget (*e.popObject<ExternalWidget>()))
                ScriptTargets::postToWidget (*w, [v] (VantorWidget& live) { live.setWidgetValue (v, false); });
        };
    };

    t[{ G::externalWidgets, "SetExternalWidgetValue" }] = valueSetter (false);
    t[{ G::externalWidgets, "SetExternalWidgetValueEx" }] = valueSetter (true);

    t[{ G::externalWidgets, "GetExternalWidgetHideState" }] = [] (RuntimeEngine& e)
    {
        auto* w = ScriptTargets::boundWidget (*e.popObject<ExternalWidget>());
        e.pushInt (w != nullptr && w->look().isHiddenInPresentation() ? 1 : 0);
    };

    t[{ G::externalWidgets, "SetExternalWidgetHideOnPresentation" }] = [] (RuntimeEngine& e)
    {
        const bool hide = e.popInt() > 0;

        if (auto* w = ScriptTargets::boundWidget (*e.popObject<ExternalWidget>()))
        {
            // Marked at once, so GetExternalWidgetHideState agrees with the script before the
            // posted change has run.
            w->look().markHiddenInPresentation (hide);
            ScriptTargets::postToWidget (*w, [] (VantorWidget& live)
            {
                // Reads the mark when it runs instead of capturing the flag, so after several
                // quick calls the posted changes apply the latest state.
                live.setHiddenInPresentation (live.look().isHiddenInPresentation());
                live.repaint();
            });
        }
    };

    // Registered by no owner: binds within the rackspace being shown.
    t[{ G::widgetBindingInScriptlet, "BindWidget" }] = [] (RuntimeEngine& e)
    {
        const auto widgetName = e.popString();
        auto* external = e.popObject<ExternalWidget>();
        auto* context = ScriptTargets::contextOf (e);
        auto* gig = context != nullptr ? context->findGig() : nullptr;
        auto& wiring = WiringHost::get();
        // The host's callback may be unset, and calling it then would fail; without it the global
        // rackspace counts as not selected.
        const bool global = wiring.isGlobalRackspaceSelected && wiring.isGlobalRackspaceSelected();
        KVScriptRackspace* shown = nullptr;

        // Both branches are cast to one pointer type, which the conditional expression needs.
        // Either way the result may be null, and it stays null without a gig.
        if (gig != nullptr)
            shown = global ? static_cast<KVScriptRackspace*> (gig->getGlobalRackspace())
                           : static_cast<KVScriptRackspace*> (gig->getCurrentRackspace (false));

        // The null test stands first because the rackspace's name is read from the pointer. The
        // global rackspace is bound under a fixed name instead of its own. The script receives 1
        // when the binding succeeded, otherwise 0.
        e.pushInt (shown != nullptr && ScriptTargets::bind (*external, global ? juce::String ("GLOBAL RACKSPACE")
                                                                              : shown->getRackspaceName(),
                                                            widgetName) ? 1 : 0);
    };

    t[{ G::widgetBindingInAnotherRackspace, "BindExternalWidget" }] = [] (RuntimeEngine& e)
    {
        auto rackspaceName = e.popString();
        const auto widgetName = e.popString();

        // A blank name, even one of spaces, means the rackspace the script belongs to. The trim
        // serves this test alone; any other name is passed on with its spaces.
        if (rackspaceName.trim().isEmpty())
        {
            auto* own = ScriptTargets::rackspaceOf (e);
            rackspaceName = own != nullptr ? own->getRackspaceName() : juce::String();
        }

        // The object is the first argument, so it lies beneath both names and can be taken only
        // after them.
        auto* external = e.popObject<ExternalWidget>();
        e.pushInt (ScriptTargets::bind (*external, rackspaceName, widgetName) ? 1 : 0);
    };
}
