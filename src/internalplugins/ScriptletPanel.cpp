/*
 * Lays out a scriptlet's controls: a button strip on top, a scrolling list with one slider and
 * label row per parameter, and a message line below. The rows are built from the block's
 * parameters shortly after construction, by a message posted to the message loop. From then on a
 * timer polls the block and copies changed values into the rows and the switch, so the block holds
 * the state and the panel follows it. Button clicks go the other way, straight into the block.
 */
#include "internalplugins/ScriptletPanel.h"
#include "base/XmlFileReader.h"
#include "internalplugins/ScriptletProcessor.h"
#include "internalplugins/ScriptletVariablesComponent.h"
#include "base/DialogService.h"
#include "ui/KVModalDialogWindow.h"
#include "widgets/VantorLabel.h"
#include "widgets/VantorSlider.h"

namespace
{
    // Our own icons, drawn on a 32 x 32 view box.
    const char* editIconSvg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\">"
        "<path d=\"M7 21 L19 9 L23 13 L11 25 L6 26 Z\" fill=\"#dcdcdc\"/>"
        "<path d=\"M20.5 7.5 L22.5 5.5 L26.5 9.5 L24.5 11.5 Z\" fill=\"#dcdcdc\"/>"
        "<path d=\"M5 29 L27 29\" stroke=\"#dcdcdc\" stroke-width=\"1.5\"/></svg>";

    const char* infoIconSvg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\">"
        "<circle cx=\"16\" cy=\"16\" r=\"12.5\" fill=\"none\" stroke=\"#dcdcdc\" stroke-width=\"2.5\"/>"
        "<rect x=\"14.5\" y=\"14\" width=\"3\" height=\"10\" fill=\"#dcdcdc\"/>"
        "<circle cx=\"16\" cy=\"9.5\" r=\"2\" fill=\"#dcdcdc\"/></svg>";

    const char* variablesIconSvg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\">"
        "<path d=\"M11 6 Q7 6 7 10 L7 14 Q7 16 4.5 16 Q7 16 7 18 L7 22 Q7 26 11 26\" fill=\"none\" stroke=\"#dcdcdc\" stroke-width=\"2.2\"/>"
        "<path d=\"M21 6 Q25 6 25 10 L25 14 Q25 16 27.5 16 Q25 16 25 18 L25 22 Q25 26 21 26\" fill=\"none\" stroke=\"#dcdcdc\" stroke-width=\"2.2\"/>"
        "<path d=\"M12.5 12 L19.5 20 M19.5 12 L12.5 20\" stroke=\"#dcdcdc\" stroke-width=\"2.2\"/></svg>";

    // Null when the text does not parse as XML. The drawable is released from its smart pointer,
    // so the receiver of the raw pointer has to take ownership.
    juce::Drawable* makeIcon (const char* svg)
    {
        const auto xml = parseXmlText (juce::String (svg));
        return xml != nullptr ? juce::Drawable::createFromSVG (*xml).release() : nullptr;
    }
}

//==============================================================================
ScriptletPanel::ScriptPanelParameterEntry::ScriptPanelParameterEntry (ScriptletProcessor& b, int i)
    : name (b.getParameterName (i)), index (i), block (b)
{
    slider = std::make_unique<VantorSlider> (nullptr, 0);
    slider->binding().bindProcessor (&block);
    slider->setMappedParameter (index);
    slider->look().setCaptionArea (false, 0);
    slider->setWidgetTooltip (block.getParameterManager().getParameterAlias (index));
    // Both widgets start from the block's current value; later changes reach them through
    // setValue(), which the panel's timer calls.
    slider->setWidgetValue (block.getParameter (index), true);
    addAndMakeVisible (*slider);

    label = std::make_unique<VantorLabel> (nullptr, 0);
    label->binding().bindProcessor (&block);
    label->setMappedParameter (index);
    label->look().setBackPlateVisible (false);
    label->setTextPosition (juce::Justification::centredRight);
    label->setCaption (name + " ([value])", true);
    label->setWidgetValue (block.getParameter (index), true);
    label->binding().updateOSCNameAddress();
    addAndMakeVisible (*label);
}

ScriptletPanel::ScriptPanelParameterEntry::~ScriptPanelParameterEntry() = default;

void ScriptletPanel::ScriptPanelParameterEntry::setValue (float value)
{
    slider->setWidgetValue (value, true);
    label->setWidgetValue (value, true);
}

void ScriptletPanel::ScriptPanelParameterEntry::resized()
{
    const auto w = getWidth(), h = getHeight();
    // The font follows the row: a height of 20 gives a size of 9.
    label->setFontSize (juce::roundToInt (0.45 * h));
    label->setBounds (0, 0, labelWidth - 4, h);
    // The slider gets what the fixed label column leaves, less a margin of 4 on the right.
    slider->setBounds (labelWidth, 0, w - labelWidth - 4, h);
}

void ScriptletPanel::ScriptPanelParameterEntry::paint (juce::Graphics& g)
{
    // Rows 0, 2, 4 and so on get a faint tint. The cast selects the overload that takes alpha from
    // 0 to 255, where 0x0c is 12, about 5 percent; the float overload expects 0 to 1.
    if (index % 2 == 0)
        g.fillAll (juce::Colour (0xfff5f5f5).withAlpha ((juce::uint8) 0x0c));
}

//==============================================================================
ScriptletPanel::ScriptletPanel (ScriptletProcessor& b) : block (b)
{
    viewport.setScrollBarsShown (true, false);
    // The false leaves ownership with the panel: the viewport must not delete rowContent, which is
    // not a heap object of its own.
    viewport.setViewedComponent (&rowContent, false);
    addAndMakeVisible (viewport);

    messageLabel.setFont (juce::Font (12.0f, juce::Font::plain));
    messageLabel.setJustificationType (juce::Justification::centredLeft);
    messageLabel.setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
    messageLabel.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (messageLabel);

    editScriptButton.setImage (makeIcon (editIconSvg));
    editScriptButton.imageSizeReduction = -6;
    editScriptButton.setTooltip (TRANS ("Edit Script ` Hack some cool code"));
    // The controls at the left have fixed bounds and are placed once here; infoButton follows the
    // right edge, so resized() places it.
    editScriptButton.setBounds (8, 2, 32, 32);

    infoButton.setImage (makeIcon (infoIconSvg));
    infoButton.imageSizeReduction = -6;
    infoButton.setTooltip (TRANS ("More information about this Scriptlet"));

    userVariablesButton.setImage (makeIcon (variablesIconSvg));
    userVariablesButton.imageSizeReduction = -6;
    userVariablesButton.setTooltip (TRANS ("Define User Variables"));
    userVariablesButton.setBounds (56, 2, 32, 32);

    blockUnhandledSwitch.setButtonText (TRANS ("Block unhandled messages"));
    blockUnhandledSwitch.setTooltip (TRANS ("Check to block unhandled MIDI events"));
    blockUnhandledSwitch.setBounds (160, 6, 184, 24);
    blockUnhandledSwitch.setToggleState (block.blockUnhandledEvents.load(), juce::dontSendNotification);

    // A text button takes its name as its text: these show their pictures only.
    for (auto* button : { &editScriptButton, &infoButton, &userVariablesButton })
        button->setButtonText ({});

    // The buttons differ in type, so each is cast to the common base to let one list hold them.
    for (juce::Button* button : { (juce::Button*) &editScriptButton, (juce::Button*) &infoButton,
                                  (juce::Button*) &blockUnhandledSwitch, (juce::Button*) &userVariablesButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    // The panel needs its size first, since the next line reads getWidth().
    setSize (400, 400);
    rowContent.setSize (getWidth(), rowHeight);

    // The rows are made on a later turn of the message loop. If the panel is deleted before that,
    // the safe pointer is null and the call does nothing; until then the row list is empty and the
    // timer has no rows to update.
    juce::Component::SafePointer<ScriptletPanel> safe (this);
    juce::MessageManager::callAsync ([safe] { if (safe != nullptr) safe->rebuildParameterRows(); });

    startTimerHz (25);
}

ScriptletPanel::~ScriptletPanel()
{
    // The timer callback walks the rows, so it is stopped before they are deleted.
    stopTimer();
    rows.clear();
}

// Deletes the old rows and makes new ones in parameter order, so that rows[i] shows parameter i;
// setRowValue() depends on that match.
void ScriptletPanel::rebuildParameterRows()
{
    rows.clear();
    // One row's height is the minimum, which stays when the block has no parameters; the loop
    // below enlarges it row by row.
    rowContent.setSize (getWidth(), rowHeight);

    for (int i = 0; i < block.getNumParameters(); ++i)
    {
        auto* row = rows.add (new ScriptPanelParameterEntry (block, i));
        rowContent.addAndMakeVisible (row);
        // Each row takes its height plus a gap. If these were 24 and 2, row 3 would start at 78
        // and four rows would make the content 104 high.
        row->setBounds (0, i * (rowHeight + rowGap), getWidth(), rowHeight);
        rowContent.setSize (getWidth(), (rowHeight + rowGap) * rows.size());
    }

    resized();
}

void ScriptletPanel::setRowValue (int index, float value)
{
    // An index outside the list yields null, so a value that arrives before the rows exist is
    // ignored; the row reads the block's value when it is made.
    if (auto* row = rows[index])
        row->setValue (value);
}

void ScriptletPanel::setDisplayMessage (const juce::String& text)
{
    messageLabel.setText (text, juce::dontSendNotification);
}

void ScriptletPanel::timerCallback()
{
    for (auto* row : rows)
    {
        const auto value = block.getParameter (row->index);

        // The slider's value stands for the whole row, because setValue() sets slider and label
        // together. Rows that already match are left alone.
        if (row->slider->getWidgetValue() != value)
            row->setValue (value);
    }

    // The switch is changed without a notification, so following the block does not come back
    // through buttonClicked() as a user's click.
    if (blockUnhandledSwitch.getToggleState() != block.blockUnhandledEvents.load())
        blockUnhandledSwitch.setToggleState (block.blockUnhandledEvents.load(), juce::dontSendNotification);
}

void ScriptletPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    viewport.setBounds (0, 48, w, juce::jmax (0, h - 80));
    messageLabel.setBounds (0, h - 26, w - 32, 24);
    infoButton.setBounds (w - 38, 2, 32, 32);
}

void ScriptletPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff323232));
    g.setColour (juce::Colour (0xff808080));
    // The two lines lie in the gaps that resized() leaves: 38 to 40 above the list and, at a
    // height of 400, 370 to 372 below it. Changing one layout means changing the other.
    g.fillRect (0, 38, getWidth(), 2);
    g.fillRect (0, getHeight() - 30, getWidth(), 2);
}

void ScriptletPanel::buttonClicked (juce::Button* button)
{
    if (button == &editScriptButton)
        block.showScriptEditor();
    else if (button == &infoButton)
        showInfo();
    else if (button == &blockUnhandledSwitch)
        block.blockUnhandledEvents = blockUnhandledSwitch.getToggleState();
    else if (button == &userVariablesButton)
        openUserVariablesDialog();
}

void ScriptletPanel::showInfo()
{
    DialogService::showMessage (DialogService::Icon::info, "Info", block.getInfoMessage());
}

void ScriptletPanel::openUserVariablesDialog()
{
    auto variables = block.getUserVariables();
    ScriptletVariablesComponent dialog (variables);

    // A result of 0 or less leaves here, before the block is given any variables or compiled.
    if (KVModalDialogWindow::runModally (dialog, "User Variables", this, 0) <= 0)
        return;

    // Set before the compile below, so the new variables are already in the block when it runs.
    block.setUserVariables (variables);

    // The script manager reports the compile's outcome.
    KVScriptManager::CompileResult result;
    block.compile (result, true);
}
