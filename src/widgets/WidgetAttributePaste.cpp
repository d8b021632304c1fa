/*
 * Takes the font and colours of the single widget in a clipboard document and puts them on a list
 * of target widgets. The text is parsed and checked first, then the present state of the targets
 * is recorded for undo, and after that the new state is applied. Pasting and undoing share one
 * record type and one apply function; the flags in the record decide which parts are touched.
 */
#include "widgets/WidgetAttributePaste.h"

#include "base/DocumentNames.h"
#include "base/XmlFileReader.h"
#include "engine/RackSpace.h"
#include "ui/FontPropertiesXml.h"
#include "ui/MainWindowShortcuts.h"
#include "ui/MessageBoxes.h"
#include "widgets/LightweightWidgetUndo.h"
#include "widgets/VantorLabel.h"
#include "widgets/VantorWidget.h"

namespace
{
// Reads a hexadecimal ARGB colour. The fallback serves a missing attribute; one that is present
// but empty reads as 0, which is fully transparent.
juce::uint32 colourAttribute (const juce::XmlElement& e, const char* name, juce::uint32 fallback)
{
    return e.hasAttribute (name) ? (juce::uint32) e.getStringAttribute (name).getHexValue32() : fallback;
}

/** Puts a record's attributes on a widget: the colours (outline, text, background) and
    the font, each only when the record holds it. */
void apply (VantorWidget& w, const WidgetAttributePaste::StateForOneWidget& state)
{
    if (state.pasteColours)
    {
        // The text colour goes through setTextColour, because a label keeps a colour of its own
        // besides the one in its look.
        w.look().setOutlineColour (state.outlineColour);
        WidgetAttributePaste::setTextColour (w, state.textColour);
        w.look().setBackgroundColour (state.backgroundColour);
    }

    if (state.pasteFont)
        w.setWidgetFont (state.font);

    // A new font can alter the layout, so the widget is laid out again before it is repainted.
    w.resized();
    w.repaint();
}
} // namespace

juce::uint32 WidgetAttributePaste::getTextColour (const VantorWidget& widget)
{
    if (auto* label = dynamic_cast<const VantorLabel*> (&widget))
        return label->getLabelTextColour();

    return widget.look().getTextColour();
}

void WidgetAttributePaste::setTextColour (VantorWidget& widget, juce::uint32 argb)
{
    // The look is updated for labels too, so both copies of the colour agree.
    widget.look().setTextColour (argb);

    if (auto* label = dynamic_cast<VantorLabel*> (&widget))
        label->setLabelTextColour (argb);
}

void WidgetAttributePaste::pasteFromClipboard (VantorWidget& menuWidget, const juce::Array<VantorWidget*>& targets,
                                               bool pasteFont, bool pasteColours)
{
    pasteText (juce::SystemClipboard::getTextFromClipboard(), menuWidget, targets, pasteFont, pasteColours);
}

bool WidgetAttributePaste::pasteText (const juce::String& clipboardText, VantorWidget& menuWidget,
                                      const juce::Array<VantorWidget*>& targets, bool pasteFont, bool pasteColours)
{
    const auto root = parseXmlText (clipboardText);

    // Text that is not a clipboard document is turned down without a warning; the warnings below
    // concern documents with the wrong number of widgets.
    if (root == nullptr || ! root->hasTagName (DocumentNames::clipboard))
        return false;

    int count = 0;

    // Counts the direct children alone; widgets nested deeper do not count.
    for (auto* child : root->getChildWithTagNameIterator (DocumentNames::widget))
    {
        juce::ignoreUnused (child);
        ++count;
    }

    if (count != 1)
    {
        showWarningBox (warningTitle, count == 0 ? noWidgetMessage : severalWidgetsMessage, false);
        return false;
    }

    // The count of exactly one guarantees that getChildByName finds an element here.
    const auto& source = *root->getChildByName (DocumentNames::widget);
    StateForOneWidget pasted;
    pasted.textColour = colourAttribute (source, "textColor", getTextColour (menuWidget));
    pasted.outlineColour = colourAttribute (source, "outlineColor", menuWidget.look().getOutlineColour());
    pasted.backgroundColour = colourAttribute (source, "bckgColor", menuWidget.look().getBackgroundColour());
    pasted.font = readFontPropertiesXml (source.getChildByName (DocumentNames::fontProperties), menuWidget.getWidgetFont());
    pasted.pasteFont = pasteFont;
    pasted.pasteColours = pasteColours;

    // Has to run before the targets are changed, as it reads their present state. The flags are
    // captured by value and kept in each record, so undoing a font paste leaves colours that were
    // changed since then alone.
    LightweightWidgetUndo<StateForOneWidget>::recordAll (targets, [pasteFont, pasteColours] (const VantorWidget& w)
    {
        StateForOneWidget before;
        before.pasteFont = pasteFont;
        before.pasteColours = pasteColours;

        if (pasteColours)
        {
            before.textColour = getTextColour (w);
            before.outlineColour = w.look().getOutlineColour();
            before.backgroundColour = w.look().getBackgroundColour();
        }

        if (pasteFont)
            before.font = w.getWidgetFont();

        return before;
    }, [] (VantorWidget& w, const StateForOneWidget& before)
    {
        apply (w, before);
        refreshWidgetSelectionPanel();
    });

    // The targets are dereferenced without a test, so the array must not hold null pointers.
    for (auto* target : targets)
        apply (*target, pasted);

    if (auto* owner = menuWidget.owningRackSpace)
        owner->changed();

    refreshWidgetSelectionPanel();
    return true;
}
