/*
 * Builds the log view, lays it out and carries its settings between sessions. The StringVLBGUI
 * behind the raw pointer holds the lines, the font and the auto-scroll state; the buttons act on
 * it through buttonClicked, and saveSettings reads the values back from it. The constructor
 * restores the settings before it shows them in the switch, and the destructor saves them while
 * the list is still there.
 */
#include "scripthost/ScriptLogView.h"
#include "base/XmlFileReader.h"
#include "base/AppProperties.h"
#include "base/KVOptionsFile.h"
#include "ui/FontPropertiesXml.h"
#include "ui/KVFontProperties.h"

const char* const ScriptLogView::settingsKey = "ScriptLoggerSettings";

namespace
{
    juce::PropertiesFile* options()
    {
        // Does not create the store. With no store the view starts with the list's own defaults,
        // and saving does nothing.
        if (auto* store = AppProperties::getInstanceIfCreated())
            return store->getPropertiesFile();

        return nullptr;
    }
}

/** A click on the "Auto Scroll" label flips the switch when the switch is enabled and
    showing. */
class ScriptLogView::LabelClick : public juce::MouseListener
{
public:
    explicit LabelClick (juce::ToggleButton& t) : toggle (t) {}

    void mouseUp (const juce::MouseEvent&) override
    {
        // sendNotification makes this count as a click on the switch, so buttonClicked passes the
        // new state to the list.
        if (toggle.isEnabled() && toggle.isShowing())
            toggle.setToggleState (! toggle.getToggleState(), juce::sendNotification);
    }

private:
    juce::ToggleButton& toggle;
};

ScriptLogView::ScriptLogView()
{
    auto setUpLabel = [] (juce::Label& label)
    {
        label.setFont (juce::Font (15.0f, juce::Font::plain));
        label.setJustificationType (juce::Justification::centredLeft);
        label.setEditable (false, false, false);
        label.setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
        label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
        // Dark on the log's light background (the application's light label text
        // would vanish there).
        label.setColour (juce::Label::textColourId, juce::Colour (0xff202020));
    };

    auto makeButton = [this] (const char* name, const juce::String& text, const juce::String& tooltip)
    {
        auto button = std::make_unique<juce::TextButton> (name);
        button->setButtonText (text);

        if (tooltip.isNotEmpty())
            button->setTooltip (tooltip);

        // buttonClicked tells the buttons apart by pointer, so a new button needs a branch there
        // as well.
        button->addListener (this);
        addAndMakeVisible (*button);
        return button;
    };

    btnClearLog = makeButton ("btnClearLog", TRANS ("Clear"), {});

    lblMessages = std::make_unique<juce::Label> ("new label", TRANS ("Messages"));
    setUpLabel (*lblMessages);
    addAndMakeVisible (*lblMessages);
    lblMessages->setBounds (8, 8, 150, 24);

    btnCopyToClipboard = makeButton ("btnCopyToClipboard", TRANS ("Copy"), TRANS ("Copy contents to the clipboard"));

    tglAutoScroll = std::make_unique<juce::ToggleButton> ("tglAutoScroll");
    tglAutoScroll->setTooltip (TRANS ("Scroll automatically to display latest items"));
    tglAutoScroll->setButtonText ({});
    tglAutoScroll->addListener (this);
    addAndMakeVisible (*tglAutoScroll);

    labelAutoScroll = std::make_unique<juce::Label> ("labelAutoScroll", TRANS ("Auto Scroll"));
    labelAutoScroll->setTooltip (TRANS ("Scroll automatically to display latest items"));
    setUpLabel (*labelAutoScroll);
    addAndMakeVisible (*labelAutoScroll);

    lines = new StringVLBGUI();
    // The list box takes over the list; the raw pointer stays usable for as long as logList lives.
    logList = std::make_unique<VirtualListBox> (lines);
    addAndMakeVisible (*logList);
    // resized reads x and y back from here as the margins and replaces the width and height.
    logList->setBounds (8, 42, 544, 520);

    btnFont = makeButton ("btnFont", TRANS ("Font"), TRANS ("Set the font"));

    labelClick = std::make_unique<LabelClick> (*tglAutoScroll);
    labelAutoScroll->addMouseListener (labelClick.get(), false);

    if (auto* file = options())
    {
        // Without stored settings the list keeps its own font and auto-scroll state; stored
        // settings without the attribute turn auto-scroll on.
        if (auto xml = parseXmlOption (*file, settingsKey))
        {
            lines->setAutoScroll (xml->getBoolAttribute ("scriptLoggerEnableAutoScroll", true));
            lines->setFont (readFontPropertiesXml (xml.get(), lines->getFont()));
        }
    }

    // The list already has this state, so the switch is set without a notification.
    tglAutoScroll->setToggleState (lines->getAutoScroll(), juce::dontSendNotification);
    // Triggers resized, which uses the list, the switch and the buttons, so they must all exist by
    // now.
    setSize (600, 400);
}

ScriptLogView::~ScriptLogView()
{
    saveSettings();
    // labelClick is the last member and is destroyed first; without this the label would briefly
    // hold a pointer to a deleted listener.
    labelAutoScroll->removeMouseListener (labelClick.get());
}

void ScriptLogView::saveSettings()
{
    auto* file = options();

    if (file == nullptr)
        return;

    juce::XmlElement xml ("SCRIPT_LOGGER");
    xml.setAttribute ("scriptLoggerEnableAutoScroll", lines->getAutoScroll() ? 1 : 0);
    // addChildElement takes ownership, hence the release.
    xml.addChildElement (createFontPropertiesXml (lines->getFont()).release());
    // The options file stores the element as text, so the local element may go out of scope
    // afterwards.
    file->setValue (settingsKey, &xml);
    saveSettingsIfNeeded();
}

void ScriptLogView::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.setTiledImageFill (backgroundImage, 0, 0, 1.0f);
    else
        g.setColour (juce::Colour (0xffd3d3d3));

    g.fillRect (getLocalBounds());
}

void ScriptLogView::resized()
{
    const int w = getWidth(), h = getHeight();

    tglAutoScroll->setBounds (312, h - 27, 24, 16);
    labelAutoScroll->setBounds (344, h - 31, 96, 24);

    const int x = logList->getX(), y = logList->getY();
    // The left margin is repeated on the right: with x = 8, a view 600 wide gives a list 584 wide.
    logList->setBounds (x, y, w - 2 * x, h - 2 * btnClearLog->getHeight() - lblMessages->getHeight() - lblMessages->getY());
    // The button row hangs from the list's new bottom edge and each button from its left
    // neighbour, so this order matters.
    btnClearLog->setBounds (logList->getX(), logList->getBottom() + 8, 80, 24);
    btnCopyToClipboard->setBounds (btnClearLog->getRight() + 8, btnClearLog->getY(), 80, 24);
    btnFont->setBounds (btnCopyToClipboard->getRight() + 8, btnClearLog->getY(), 80, 24);
}

// Changes to auto-scroll and font reach just the list here; they are stored when saveSettings next
// runs.
void ScriptLogView::buttonClicked (juce::Button* button)
{
    if (button == btnClearLog.get())
        lines->clear();
    else if (button == btnCopyToClipboard.get())
        juce::SystemClipboard::copyTextToClipboard (lines->getAllText());
    else if (button == tglAutoScroll.get())
        lines->setAutoScroll (tglAutoScroll->getToggleState());
    else if (button == btnFont.get())
        showFontChooser();
}

void ScriptLogView::showFontChooser()
{
    launchFontPropertiesCallOut (lines->getFont(), *btnFont,
                                 [list = juce::Component::SafePointer<juce::ListBox> (lines)] (const juce::Font& font)
                                 {
                                     // The call-out may outlive the view. Once the list is deleted
                                     // the SafePointer gives nullptr, the cast passes it on and
                                     // the chosen font is dropped.
                                     if (auto* l = dynamic_cast<StringVLBGUI*> (list.getComponent()))
                                         l->setFont (font);
                                 },
                                 false, false);
}
