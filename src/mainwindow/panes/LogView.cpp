/*
 * Lays out a read-only text area with a title above and a button below that empties it. The
 * constructor sets up the children, resized() places them, and buttonClicked() clears the text.
 */
#include "mainwindow/panes/LogView.h"

LogView::LogView()
{
    txtLog.setMultiLine (true, true);
    txtLog.setReturnKeyStartsNewLine (false);
    txtLog.setReadOnly (true);
    txtLog.setScrollbarsShown (true);
    txtLog.setCaretVisible (false);
    txtLog.setPopupMenuEnabled (true);
    // The alpha is zero, so the background filled by paint() shows through the text area.
    txtLog.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00495358));
    addAndMakeVisible (txtLog);

    btnClearLog.setName ("btnClearLog");
    btnClearLog.addListener (this);
    addAndMakeVisible (btnClearLog);

    title.setFont (juce::Font (15.0f, juce::Font::plain));
    title.setJustificationType (juce::Justification::centredLeft);
    title.setEditable (false, false, false);
    title.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    title.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (title);

    setSize (600, 400);
}

LogView::~LogView() = default;

void LogView::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void LogView::resized()
{
    const int w = getWidth(), h = getHeight();
    // At 600 x 400 the text takes 583 x 307 and ends at y 347; the button starts at y 363, which
    // leaves 16 pixels between them.
    txtLog.setBounds (8, 40, w - 17, h - 93);
    btnClearLog.setBounds (16, h - 37, 80, 24);
    title.setBounds (8, 8, 150, 24);
}

void LogView::buttonClicked (juce::Button* button)
{
    if (button == &btnClearLog)
    {
        txtLog.clear();   // clears the undo history too
    }
}
