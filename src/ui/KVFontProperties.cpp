/*
 * Builds a panel of a typeface list, a size field and two style switches, and turns their state
 * into a juce::Font. Row clicks, key moves, size entries and switch clicks all lead to applyFont,
 * which reads the controls afresh and reports through onFontChanged. fontRows and fontNames grow
 * in step, so a row number indexes both. While onFontChanged is empty, applyFont does nothing,
 * which lets the controls be set up without a report.
 */
#include "ui/KVFontProperties.h"

#include "base/AppProperties.h"

namespace
{
template <typename LabelType>
void setUpLabel (LabelType& label)
{
    label.setFont (juce::Font (15.0f).withTypefaceStyle ("Regular"));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
}

bool styleHasWord (const juce::String& style, const juce::String& word)
{
    // Whole words are compared: "Bold Italic" has both "Bold" and "Italic", while "SemiBold" does
    // not count as "Bold".
    const auto words = juce::StringArray::fromTokens (style, " ", {});

    for (auto& w : words)
        if (w.equalsIgnoreCase (word))
            return true;

    return false;
}
} // namespace

KVFontProperties::KVFontProperties (bool monospacedOnly, bool allTypefaces)
{
    fontLabel = std::make_unique<juce::Label> ("new label", TRANS ("Font"));
    setUpLabel (*fontLabel);
    addAndMakeVisible (*fontLabel);
    fontLabel->setBounds (9, 5, 40, 24);

    sizeLabel = std::make_unique<juce::Label> ("new label", TRANS ("Size"));
    setUpLabel (*sizeLabel);
    addAndMakeVisible (*sizeLabel);
    sizeLabel->setBounds (216, 261, 40, 24);

    sizeField = std::make_unique<KVTouchKeypad::IntLabelWithDialpad> ("sliderFontSize", "12");
    setUpLabel (*sizeField);
    sizeField->setTooltip (TRANS ("Change the font size"));
    sizeField->setRange (4, 256, "-1234567890.:");
    // The entered value is ignored because applyFont reads the size from the field's text.
    sizeField->onValueEntered = [this] (juce::String, double) { applyFont(); };
    addAndMakeVisible (*sizeField);
    sizeField->setBounds (264, 264, 40, 20);

    // A style's switch, then its caption.
    const auto addStyleSwitch = [this] (std::unique_ptr<KVToggleSwitch>& toggle, const char* toggleName, juce::Rectangle<int> toggleBounds,
                                        std::unique_ptr<KVClickableLabel>& label, const char* labelName, const juce::String& caption,
                                        juce::Rectangle<int> labelBounds)
    {
        toggle = std::make_unique<KVToggleSwitch> (toggleName);
        toggle->setButtonText ({});
        toggle->addListener (this);
        addAndMakeVisible (*toggle);
        toggle->setBounds (toggleBounds);

        label = std::make_unique<KVClickableLabel> (labelName, caption);
        setUpLabel (*label);
        addAndMakeVisible (*label);
        label->setBounds (labelBounds);
    };

    addStyleSwitch (boldToggle, "tglBold", { 56, 266, 28, 16 }, boldLabel, "labelBold", TRANS ("Bold"), { 9, 261, 40, 24 });
    addStyleSwitch (italicToggle, "tglItalic", { 162, 266, 28, 16 }, italicLabel, "labelItalic", TRANS ("Italic"), { 112, 261, 40, 24 });

    fontRows = new StringVLBGUI();
    fontList = std::make_unique<VirtualListBox> (fontRows);
    fontList->setName ("lbFonts");
    addAndMakeVisible (*fontList);
    fontList->setBounds (16, 32, 280, 200);

    linkLabelToToggle (*boldToggle, *boldLabel);
    linkLabelToToggle (*italicToggle, *italicLabel);

    // This must follow the creation of fontRows and sizeField, since it writes to both.
    fillFontList (monospacedOnly, allTypefaces);
    setSize (310, 300);
}

KVFontProperties::~KVFontProperties()
{
    boldToggle->removeListener (this);
    italicToggle->removeListener (this);
}

void KVFontProperties::fillFontList (bool monospacedOnly, bool allTypefaces)
{
    onFontChanged = nullptr;

    juce::Array<juce::Font> installed;

    if (allTypefaces || getAppProperties().getAllowNonSystemFonts())
        juce::Font::findFonts (installed);

    fontRows->setAutoScroll (false);
    fontRows->onRowClicked = [this] (int, const juce::MouseEvent&) { applyFont(); };
    fontRows->onSelectionMovedByKey = [this] (int) { applyFont(); };
    fontRows->onReturnKey = [this] (int)
    {
        // Ending the modal state closes the call-out, which owns this panel when it was opened by
        // launchFontPropertiesCallOut. Without a call-out around the panel the key does nothing.
        if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
            box->exitModalState (0);
    };

    for (auto& font : installed)
    {
        // Widths are rounded up before they are compared, so 9.2 and 9.6 both become 10 and pass,
        // while 14.1 and 4.2 become 15 and 5 and the typeface is skipped.
        if (monospacedOnly && std::ceil (font.getStringWidthFloat ("W")) != std::ceil (font.getStringWidthFloat ("I")))
            continue;

        fontRows->addLine (font.getTypefaceName());
        fontNames.add (font.getTypefaceName());
    }

    // These names come after the installed ones and are offered even when no installed typeface
    // was looked up, so the list has something to choose from.
    juce::StringArray extra { juce::Font::getDefaultMonospacedFontName() };

    if (! monospacedOnly)
    {
        extra.add (juce::Font::getDefaultSerifFontName());
        extra.add (juce::Font::getDefaultSansSerifFontName());
        extra.add (juce::Font::getDefaultStyle());

        if (auto typeface = getLookAndFeel().getTypefaceForFont (juce::Font()))
            extra.add (typeface->getName());
    }

    for (auto& name : extra)
    {
        // The look-and-feel's typeface may be among the installed ones already; a second row for
        // it could not be found by showFont, which takes the first match.
        if (name.isNotEmpty() && ! fontNames.contains (name))
        {
            fontRows->addLine (name);
            fontNames.add (name);
        }
    }

    fontRows->updateContent();
    // The size starts at 12 until showFont replaces it.
    sizeField->setValue (12, juce::sendNotificationAsync);
}

void KVFontProperties::showFont (const juce::Font& font)
{
    const int row = fontNames.indexOf (font.getTypefaceName());

    if (row >= 0)
        fontRows->selectRow (row, false, true);
    else
        fontRows->deselectAllRows();

    fontRows->repaint();

    // The height is cut to a whole number, so 12.7 shows as 12, and a field that already reads 12
    // is left alone.
    if (sizeField->getText().getIntValue() != (int) font.getHeight())
        sizeField->setValue ((int) font.getHeight(), juce::dontSendNotification);

    const auto style = font.getTypefaceStyle();
    // These notifications reach buttonClicked and so applyFont. If onFontChanged is set by then, a
    // change of the bold switch is reported while the italic switch still has its old state.
    boldToggle->setToggleState (styleHasWord (style, "Bold"), juce::sendNotification);
    italicToggle->setToggleState (styleHasWord (style, "Italic") || styleHasWord (style, "Oblique"),
                                  juce::sendNotification);
}

void KVFontProperties::applyFont()
{
    if (! onFontChanged)
        return;

    const int row = fontRows->getLastRowSelected();

    // showFont leaves no row selected for an unlisted typeface. There is then no name to build a
    // font from, and nothing is reported, even for a change of size or style.
    if (row < 0 || ! fontRows->isRowSelected (row) || row >= fontNames.size())
        return;

    int style = juce::Font::plain;

    if (boldToggle->getToggleState())    style |= juce::Font::bold;
    if (italicToggle->getToggleState())  style |= juce::Font::italic;

    juce::Font font (fontNames[row], (float) sizeField->getText().getIntValue(), style);

    juce::String family;

    if (auto typeface = font.getTypefacePtr())
        family = typeface->getName();

    // The style names are joined and searched as one lower-case text, so a typeface with just
    // "Regular" and "Bold Italic" counts as having both bold and italic.
    const auto styles = juce::Font::findAllTypefaceStyles (family).joinIntoString (" ").toLowerCase();
    const bool boldAvailable = styles.contains ("bold");
    const bool italicAvailable = styles.contains ("italic");

    // Switching a style off below notifies buttonClicked, which runs applyFont again inside this
    // call and reports the font. That callback may delete the panel, so members are touched
    // afterwards only if self is still set. The inner call finds the switch already off, so
    // setting it off again changes nothing and the nesting ends.
    juce::Component::SafePointer<KVFontProperties> self (this);

    if (! boldAvailable)
    {
        boldToggle->setToggleState (false, juce::sendNotification);
        font.setBold (false);
    }

    if (self != nullptr && ! italicAvailable)
    {
        italicToggle->setToggleState (false, juce::sendNotification);
        font.setItalic (false);
    }

    if (self == nullptr)
        return;

    boldToggle->setEnabled (boldAvailable);
    italicToggle->setEnabled (italicAvailable);

    // Tested again because the nested report above may have cleared the callback.
    if (onFontChanged)
        onFontChanged (font);
}

void KVFontProperties::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff323e44));

    auto& lf = getLookAndFeel();
    // This fill hides the first one unless the look-and-feel's background is translucent.
    g.fillAll (lf.isColourSpecified (juce::ResizableWindow::backgroundColourId)
                   ? lf.findColour (juce::ResizableWindow::backgroundColourId)
                   : juce::Colour (0xff000000));
}

void KVFontProperties::buttonClicked (juce::Button* button)
{
    if (button == boldToggle.get() || button == italicToggle.get())
        applyFont();
}

void launchFontPropertiesCallOut (const juce::Font& currentFont, juce::Component& target,
                                  std::function<void (const juce::Font&)> onChange,
                                  bool monospacedOnly, bool allTypefaces)
{
    auto chooser = std::make_unique<KVFontProperties> (monospacedOnly, allTypefaces);
    // The font is shown before the callback is set; in the other order, setting the switches would
    // report changes the user never made.
    chooser->showFont (currentFont);
    chooser->onFontChanged = std::move (onChange);

    // The call-out takes over the panel and the call returns at once, so whatever onChange refers
    // to must live as long as the box is open. The target is needed only for its bounds here.
    juce::CallOutBox::launchAsynchronously (std::move (chooser), target.getScreenBounds(), nullptr);
}
