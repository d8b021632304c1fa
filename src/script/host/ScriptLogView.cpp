/*
 * Shows the script log in a list, with buttons to clear it, copy it, choose its font and switch
 * automatic scrolling. The constructor builds the controls, applies the stored settings to the
 * list and only then copies the scroll state to the switch. The list holds both settings: the
 * switch and the font chooser change them there, and saveSettings, run by the destructor, reads
 * them back from it. Without an options store, nothing is loaded or saved.
 */
#include "script/host/ScriptLogView.h"
#include "base/AppProperties.h"
#include "base/KVOptionsFile.h"

// The constructor reads and saveSettings writes under this key, so changing it leaves settings
// already stored unread.
const char* const ScriptLogView::settingsKey = "ScriptLoggerSettings";

namespace
{
    // Does not create the store when there is none; callers must handle nullptr.
    juce::PropertiesFile* options()
    {
        if (auto* store = AppProperties::getInstanceIfCreated())
            return store->getPropertiesFile();

        return nullptr;
    }

    // The tag and attribute names must match those in readFontXml, or a saved font falls back to
    // the defaults there.
    std::unique_ptr<juce::XmlElement> createFontXml (const juce::Font& font)
    {
        auto xml = std::make_unique<juce::XmlElement> ("FONTPROPERTIES");
        xml->setAttribute ("FontName", font.getTypefaceName());
        xml->setAttribute ("FontHeight", (double) font.getHeight());
        xml->setAttribute ("Bold", font.isBold());
        xml->setAttribute ("Italic", font.isItalic());
        xml->setAttribute ("Underlined", font.isUnderlined());
        return xml;
    }

    // Accepts the font element itself or a parent that holds it: the constructor passes the whole
    // SCRIPT_LOGGER element, and the child is looked up. With a null element or no such child, the
    // default font comes back unchanged.
    juce::Font readFontXml (const juce::XmlElement* xml, const juce::Font& defaultFont)
    {
        if (xml != nullptr && ! xml->hasTagName ("FONTPROPERTIES"))
            xml = xml->getChildByName ("FONTPROPERTIES");

        if (xml == nullptr)
            return defaultFont;

        int style = juce::Font::plain;

        if (xml->getBoolAttribute ("Bold"))        style |= juce::Font::bold;
        if (xml->getBoolAttribute ("Italic"))      style |= juce::Font::italic;
        if (xml->getBoolAttribute ("Underlined"))  style |= juce::Font::underlined;

        // A missing name gives Arial and a missing height 12. The height is limited to 4 to 200,
        // so a stored 500 loads as 200 and a stored 0 as 4.
        return juce::Font (xml->getStringAttribute ("FontName", "Arial"),
                           (float) juce::jlimit (4.0, 200.0, xml->getDoubleAttribute ("FontHeight", 12.0)), style);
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
        // The notification matters: it makes the switch call buttonClicked, which passes the new
        // state to the list. Without it the switch would flip but scrolling would not change.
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
    };

    btnClearLog = std::make_unique<juce::TextButton> ("btnClearLog");
    btnClearLog->setButtonText (TRANS ("Clear"));
    btnClearLog->addListener (this);
    addAndMakeVisible (*btnClearLog);

    lblMessages = std::make_unique<juce::Label> ("new label", TRANS ("Messages"));
    setUpLabel (*lblMessages);
    addAndMakeVisible (*lblMessages);
    lblMessages->setBounds (8, 8, 150, 24);

    btnCopyToClipboard = std::make_unique<juce::TextButton> ("btnCopyToClipboard");
    btnCopyToClipboard->setButtonText (TRANS ("Copy"));
    btnCopyToClipboard->setTooltip (TRANS ("Copy contents to the clipboard"));
    btnCopyToClipboard->addListener (this);
    addAndMakeVisible (*btnCopyToClipboard);

    tglAutoScroll = std::make_unique<juce::ToggleButton> ("tglAutoScroll");
    tglAutoScroll->setTooltip (TRANS ("Scroll automatically to display latest items"));
    tglAutoScroll->setButtonText ({});
    tglAutoScroll->addListener (this);
    addAndMakeVisible (*tglAutoScroll);

    labelAutoScroll = std::make_unique<juce::Label> ("labelAutoScroll", TRANS ("Auto Scroll"));
    labelAutoScroll->setTooltip (TRANS ("Scroll automatically to display latest items"));
    setUpLabel (*labelAutoScroll);
    addAndMakeVisible (*labelAutoScroll);

    logList = std::make_unique<VirtualListBox> (std::make_unique<StringVLBGUI>());
    addAndMakeVisible (*logList);
    // The position 8, 42 is lasting, because resized reads it back as the margin and top edge; the
    // size is replaced there.
    logList->setBounds (8, 42, 544, 520);

    btnFont = std::make_unique<juce::TextButton> ("btnFont");
    btnFont->setButtonText (TRANS ("Font"));
    btnFont->setTooltip (TRANS ("Set the font"));
    btnFont->addListener (this);
    addAndMakeVisible (*btnFont);

    labelClick = std::make_unique<LabelClick> (*tglAutoScroll);
    labelAutoScroll->addMouseListener (labelClick.get(), false);

    if (auto* file = options())
    {
        if (auto xml = file->getXmlValue (settingsKey))
        {
            // Settings without the scroll attribute turn scrolling on; with no stored settings at
            // all, the list keeps its own state and font.
            logList->getList().setAutoScroll (xml->getBoolAttribute ("scriptLoggerEnableAutoScroll", true));
            logList->getList().setFont (readFontXml (xml.get(), logList->getList().getFont()));
        }
    }

    // The switch follows the list, after any stored value has been applied. No notification is
    // sent, since the list already has this state.
    tglAutoScroll->setToggleState (logList->getList().getAutoScroll(), juce::dontSendNotification);
    // Comes last because it triggers resized, which uses the list, the label and the buttons
    // created above.
    setSize (600, 400);
}

ScriptLogView::~ScriptLogView()
{
    // Must run while the list still exists, as the settings are read from it.
    saveSettings();
    // The label holds only a plain pointer to the listener, so it is removed before either object
    // is destroyed.
    labelAutoScroll->removeMouseListener (labelClick.get());
}

void ScriptLogView::saveSettings()
{
    auto* file = options();

    if (file == nullptr)
        return;

    juce::XmlElement xml ("SCRIPT_LOGGER");
    xml.setAttribute ("scriptLoggerEnableAutoScroll", logList->getList().getAutoScroll() ? 1 : 0);
    // The released font element now belongs to the enclosing element, which deletes it.
    xml.addChildElement (createFontXml (logList->getList().getFont()).release());
    file->setValue (settingsKey, &xml);
    saveSettingsIfNeeded();
}

void ScriptLogView::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.setTiledImageFill (backgroundImage, 0, 0, 1.0f);
    else
        g.setColour (juce::Colour (0xffd3d3d3));

    // Fills with whichever was set above, the tiled image or the plain grey.
    g.fillRect (getLocalBounds());
}

void ScriptLogView::resized()
{
    const int w = getWidth(), h = getHeight();

    tglAutoScroll->setBounds (312, h - 27, 24, 16);
    labelAutoScroll->setBounds (344, h - 31, 96, 24);

    const int x = logList->getX(), y = logList->getY();
    // The left margin is repeated on the right: with x at 8, a width of 600 leaves 584 for the
    // list.
    logList->setBounds (x, y, w - 2 * x, h - 2 * btnClearLog->getHeight() - lblMessages->getHeight() - lblMessages->getY());
    // The button row hangs from the list's new bottom edge, so the list is placed first. Each
    // button starts 8 pixels after the one before, giving left edges of 8, 96 and 184.
    btnClearLog->setBounds (logList->getX(), logList->getBottom() + 8, 80, 24);
    btnCopyToClipboard->setBounds (btnClearLog->getRight() + 8, btnClearLog->getY(), 80, 24);
    btnFont->setBounds (btnCopyToClipboard->getRight() + 8, btnClearLog->getY(), 80, 24);
}

void ScriptLogView::buttonClicked (juce::Button* button)
{
    if (button == btnClearLog.get())
        logList->getList().clear();
    else if (button == btnCopyToClipboard.get())
        juce::SystemClipboard::copyTextToClipboard (logList->getList().getText());
    else if (button == tglAutoScroll.get())
        logList->getList().setAutoScroll (tglAutoScroll->getToggleState());
    else if (button == btnFont.get())
        showFontChooser();
}

void ScriptLogView::showFontChooser()
{
    // A small chooser of typeface and height; every change applies at once.
    struct Chooser : public juce::Component
    {
        explicit Chooser (StringVLBGUI& l) : list (l)
        {
            const auto current = list.getFont();
            names.addItemList (juce::Font::findAllTypefaceNames(), 1);
            names.setText (current.getTypefaceName(), juce::dontSendNotification);
            // Set after the current name is filled in without notification, so opening the chooser
            // does not change the font.
            names.onChange = [this] { apply(); };
            addAndMakeVisible (names);

            height.setRange (6.0, 48.0, 1.0);
            height.setValue (current.getHeight(), juce::dontSendNotification);
            height.setSliderStyle (juce::Slider::LinearHorizontal);
            height.setTextBoxStyle (juce::Slider::TextBoxRight, false, 40, 20);
            height.onValueChange = [this] { apply(); };
            addAndMakeVisible (height);
            setSize (260, 64);
        }

        void apply()
        {
            // Starting from the list's current font keeps its bold, italic and underline settings,
            // which the chooser does not offer. An empty name box leaves the typeface alone.
            auto f = list.getFont();
            if (names.getText().isNotEmpty())
                f.setTypefaceName (names.getText());
            f.setHeight ((float) height.getValue());
            list.setFont (f);
        }

        void resized() override
        {
            names.setBounds (4, 4, getWidth() - 8, 24);
            height.setBounds (4, 34, getWidth() - 8, 24);
        }

        StringVLBGUI& list;
        juce::ComboBox names;
        juce::Slider height;
    };

    // Returns at once; the call-out box owns the chooser and deletes it when dismissed. With no
    // parent component the box goes on the desktop, hence the button's bounds in screen
    // coordinates.
    juce::CallOutBox::launchAsynchronously (std::make_unique<Chooser> (logList->getList()),
                                            btnFont->getScreenBounds(), nullptr);
}
