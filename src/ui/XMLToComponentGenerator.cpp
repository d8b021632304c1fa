/*
 * Builds one control for each recognised child element of a layout's root and adds it to the given
 * parent. createComponents drives the work: build picks the class and sets what is particular to
 * it, applyCommonAttributes then sets bounds and tooltip, and only after that does the control
 * join the parent. The static readers turn attribute texts into numbers, colours and flags
 * leniently, so an odd text gives some value instead of stopping the build. Nothing is kept
 * between calls.
 */
#include "ui/XMLToComponentGenerator.h"

#include "base/XmlFileReader.h"
#include "ui/DblLabelWithDialpad.h"
#include "ui/IPAddressLabelWithDialpad.h"
#include "ui/IntLabelWithDialpad.h"
#include "ui/KVColoredCheckbox.h"

namespace
{
    // Splits at blanks outside double quotes and leaves the quotes in the token. Two blanks in a
    // row produce an empty token between them, which callers have to expect.
    juce::StringArray tokens (const juce::String& text)
    {
        juce::StringArray result;
        result.addTokens (text, " \t\r\n", "\"");
        return result;
    }

    juce::String translatedText (const juce::XmlElement& element, const juce::String& name)
    {
        const auto text = element.getStringAttribute (name);
        return text.isEmpty() ? text : juce::translate (text);
    }

    juce::Font regularFont()
    {
        juce::Font font (15.0f);
        font.setTypefaceStyle ("Regular");
        return font;
    }
}

XMLToComponentGenerator::XMLToComponentGenerator() = default;
XMLToComponentGenerator::~XMLToComponentGenerator() = default;

// The default stands in only for a missing attribute, not for one without digits: " -12.5px" gives
// -12 and "abc" gives 0, whatever the default is.
int XMLToComponentGenerator::readInteger (const juce::XmlElement& element, const juce::String& name, int defaultValue)
{
    if (! element.hasAttribute (name))
        return defaultValue;

    auto text = element.getStringAttribute (name).trimStart();
    const bool negative = text.startsWithChar ('-');

    if (negative || text.startsWithChar ('+'))
        text = text.substring (1);

    juce::int64 value = 0;

    for (auto c : text)
    {
        if (c < '0' || c > '9')
            break;

        // Capping after each digit keeps the 64-bit product from overflowing however long the text
        // is, and keeps the final cast in range: results lie between -2147483647 and 2147483647.
        value = juce::jmin<juce::int64> (value * 10 + (c - '0'), std::numeric_limits<int>::max());
    }

    return (int) (negative ? -value : value);
}

juce::Colour XMLToComponentGenerator::readColour (const juce::XmlElement& element, const juce::String& name,
                                                  const juce::String& defaultValue)
{
    const auto text = element.getStringAttribute (name, defaultValue);
    juce::uint32 argb = 0;

    // Characters that are not hexadecimal digits are skipped, so "#80FF0000" reads as 80FF0000.
    // Six digits leave the alpha at 0, and with more than eight the earliest are shifted out.
    for (auto c : text)
        if (juce::CharacterFunctions::getHexDigitValue (c) >= 0)
            argb = (argb << 4) | (juce::uint32) juce::CharacterFunctions::getHexDigitValue (c);

    return juce::Colour (argb);
}

bool XMLToComponentGenerator::readBoolean (const juce::XmlElement& element, const juce::String& name, bool defaultValue)
{
    if (! element.hasAttribute (name))
        return defaultValue;

    // Index 0 of an empty string yields the null character, so an attribute that is present but
    // blank is false and does not fall back to the default.
    const auto first = element.getStringAttribute (name).trimStart()[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

void XMLToComponentGenerator::applyCommonAttributes (juce::Component& component, const juce::XmlElement& element)
{
    const auto pos = tokens (element.getStringAttribute ("pos"));
    int values[4] = {};

    for (int i = 0; i < 4 && i < pos.size(); ++i)
    {
        // A throwaway element passes each token through readInteger, so positions get the same
        // capping and leniency as other numbers: "10.7" becomes 10.
        juce::XmlElement probe ("p");
        probe.setAttribute ("v", pos[i]);
        values[i] = readInteger (probe, "v");
    }

    component.setBounds (values[0], values[1], values[2], values[3]);

    // Without a "tooltip" attribute this sets an empty text, which removes a tooltip set earlier.
    if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&component))
        client->setTooltip (translatedText (element, "tooltip"));
}

// A non-empty virtualName decides alone: if it is not one of the three known names the result is
// null, and the tag is not looked at. Otherwise the tag must match exactly, capitals included.
// Null tells createComponents to skip the element.
std::unique_ptr<juce::Component> XMLToComponentGenerator::build (const juce::XmlElement& element)
{
    const auto name = element.getStringAttribute ("name");
    const auto labelText = translatedText (element, "labelText");
    const auto virtualName = element.getStringAttribute ("virtualName");

    if (virtualName.isNotEmpty())
    {
        std::unique_ptr<juce::Label> label;

        if (virtualName == "KVTouchKeypad::IntLabelWithDialpad")
            label = std::make_unique<KVTouchKeypad::IntLabelWithDialpad> (name, juce::String());
        else if (virtualName == "KVTouchKeypad::IPAddressLabelWithDialpad")
            label = std::make_unique<KVTouchKeypad::IPAddressLabelWithDialpad> (name, juce::String());
        else if (virtualName == "KVTouchKeypad::DblLabelWithDialpad")
            label = std::make_unique<KVTouchKeypad::DblLabelWithDialpad> (name, juce::String());

        if (label != nullptr)
            label->setText (labelText, juce::dontSendNotification);

        return label;
    }

    const auto tag = element.getTagName();

    if (tag == "LABEL")
    {
        auto label = std::make_unique<juce::Label> (name, juce::String());
        label->setText (labelText, juce::dontSendNotification);
        label->setFont (regularFont());
        label->setJustificationType (juce::Justification (readInteger (element, "justification", 33)));
        label->setEditable (false, false, false);
        label->setWantsKeyboardFocus (false);
        label->setColour (juce::Label::textColourId, readColour (element, "textCol", "FFFFFFFF"));
        label->setColour (juce::TextEditor::textColourId, readColour (element, "edTextCol", "FFFF0000"));
        label->setColour (juce::TextEditor::backgroundColourId, readColour (element, "edBkgCol", "FF0000FF"));
        return label;
    }

    if (tag == "TEXTEDITOR")
    {
        auto editor = std::make_unique<juce::TextEditor> (name);
        editor->setFont (regularFont());
        editor->setReadOnly (readInteger (element, "readonly") != 0);
        editor->setMultiLine (false);
        editor->setScrollbarsShown (false);
        editor->setText (labelText, false);
        return editor;
    }

    if (tag == "TEXTBUTTON")
    {
        auto button = std::make_unique<juce::TextButton> (name);
        button->setButtonText (translatedText (element, "buttonText"));
        return button;
    }

    if (tag == "COMBOBOX")
    {
        auto box = std::make_unique<juce::ComboBox> (name);
        box->setEditableText (readInteger (element, "editable") != 0);
        const auto items = tokens (element.getStringAttribute ("items"));

        // Ids follow the token's position and start at 1, because ComboBox keeps 0 for "nothing
        // selected". Skipped empty tokens still use up a number: "A  B" with two blanks gives A id
        // 1 and B id 3.
        for (int k = 0; k < items.size(); ++k)
            if (items[k].isNotEmpty())
                box->addItem (items[k], k + 1);

        box->setTextWhenNothingSelected (element.getStringAttribute ("textWhenNonSelected"));

        // Has to come after the items: setText selects the item with this text, and shows the text
        // without a selected id if none matches.
        if (labelText.isNotEmpty())
            box->setText (labelText, juce::dontSendNotification);

        return box;
    }

    if (tag == "SLIDER")
    {
        auto slider = std::make_unique<juce::Slider> (name);
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        // The integer reader cuts fractions off, and a missing attribute counts as 0; an interval
        // of 0 leaves the slider without steps.
        slider->setRange ((double) readInteger (element, "min"), (double) readInteger (element, "max"),
                          (double) readInteger (element, "int"));
        const auto style = element.getStringAttribute ("style");

        // Other style texts keep the LinearHorizontal set above.
        if (style == "IncDecButtons")
            slider->setSliderStyle (juce::Slider::IncDecButtons);
        else if (style == "LinearBar")
            slider->setSliderStyle (juce::Slider::LinearBar);

        slider->setSkewFactor (element.getDoubleAttribute ("skewFactor", 1.0), false);
        // The second argument means "read only", hence the negation: the box accepts typing only
        // when textBoxEditable says so.
        slider->setTextBoxStyle (juce::Slider::TextBoxLeft, ! readBoolean (element, "textBoxEditable", false),
                                 readInteger (element, "textBoxWidth", 40), readInteger (element, "textBoxHeight", 20));
        return slider;
    }

    if (tag == "TOGGLEBUTTON")
    {
        auto box = std::make_unique<KVColoredCheckbox> (name);
        box->setButtonText (translatedText (element, "buttonText"));
        box->setRadioGroupId (readInteger (element, "radioGroupId"));
        box->setToggleState (readBoolean (element, "state", false), juce::dontSendNotification);
        return box;
    }

    return nullptr;
}

void XMLToComponentGenerator::createComponents (juce::Component& parent, const juce::String& layoutText)
{
    const auto root = parseXmlText (layoutText);

    if (root == nullptr || ! root->hasTagName ("JUCER_COMPONENT"))
        return;

    for (auto* element : root->getChildIterator())
    {
        if (auto control = build (*element))
        {
            applyCommonAttributes (*control, *element);
            control->setVisible (true);
            // release() gives up ownership, since the parent takes just a plain pointer. A control
            // still held by the unique_ptr would be deleted at the end of this block and vanish
            // from the parent.
            parent.addChildComponent (control.release());
        }
    }
}
