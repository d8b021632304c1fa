/*
 * Builds a fixed-size page of labels, one button and a picture drawn in code. The constructor
 * copies the block's description, from which both the info text and the web link items are made.
 * Its final setSize call triggers resized, which places the children, and paint then draws the
 * background, the picture and two separator lines behind them. The positions in resized and paint
 * are tuned to each other, so they have to be changed together.
 */
#include "engine/ChameleonEditor.h"

#include "engine/ChameleonAudioProcessor.h"
#include "ui/WebLinks.h"

namespace
{
    /** Our own little lizard: a body, a head with an eye, a curled tail and feet. */
    std::unique_ptr<juce::Drawable> makePicture()
    {
        // Shapes added later are drawn over earlier ones, so the order below is tail, body, head,
        // eye, pupil, feet. The composite deletes its children, which is why the lambda can add
        // shapes made with new.
        auto group = std::make_unique<juce::DrawableComposite>();
        const juce::Colour skin (0xff58b84a), dark (0xff2e6d28);

        auto add = [&group] (juce::Path path, juce::Colour fill, juce::Colour stroke, float width)
        {
            auto* shape = new juce::DrawablePath();
            shape->setPath (path);
            shape->setFill (fill);
            shape->setStrokeFill (stroke);
            shape->setStrokeType (juce::PathStrokeType (width));
            group->addAndMakeVisible (shape);
        };

        juce::Path tail;
        tail.startNewSubPath (14.0f, 38.0f);
        // The path is left open and its fill is transparent, so only the 3 unit stroke shows as a
        // curl. It starts at x 14, inside the body's left end, and the body drawn next covers that
        // join.
        tail.cubicTo (2.0f, 40.0f, 2.0f, 54.0f, 12.0f, 54.0f);
        tail.cubicTo (20.0f, 54.0f, 20.0f, 46.0f, 14.0f, 46.0f);
        add (tail, juce::Colours::transparentBlack, dark, 3.0f);

        juce::Path body;
        body.addEllipse (12.0f, 26.0f, 34.0f, 18.0f);
        add (body, skin, dark, 1.5f);

        juce::Path head;
        // The body spans x 12 to 46 and the head 40 to 60, so they overlap by 6 units and leave no
        // gap.
        head.addEllipse (40.0f, 20.0f, 20.0f, 16.0f);
        add (head, skin, dark, 1.5f);

        juce::Path eye;
        eye.addEllipse (49.0f, 23.0f, 7.0f, 7.0f);
        add (eye, juce::Colours::white, dark, 1.0f);

        juce::Path pupil;
        pupil.addEllipse (51.5f, 25.5f, 2.5f, 2.5f);
        // No stroke here: the pupil is only 2.5 units wide and an outline would visibly enlarge
        // it.
        add (pupil, juce::Colours::black, juce::Colours::transparentBlack, 0.0f);

        juce::Path feet;
        // Both feet are sub-paths of one shape. At x 20 and 38 the lower edge of the body lies at
        // about y 42.6, so legs starting at 42 touch it.
        feet.startNewSubPath (20.0f, 42.0f); feet.lineTo (17.0f, 50.0f);
        feet.startNewSubPath (38.0f, 42.0f); feet.lineTo (41.0f, 50.0f);
        add (feet, juce::Colours::transparentBlack, dark, 3.0f);

        group->setBoundingBox (juce::Rectangle<float> (0.0f, 0.0f, 64.0f, 64.0f));
        return group;
    }

    void setUpLabel (juce::Label& label, const juce::String& text, juce::Font font, juce::Justification justification)
    {
        // TRANS looks up the whole text as one key and gives it back unchanged when there is no
        // translation. Rewording a text passed in here therefore also loses its existing
        // translations.
        label.setText (TRANS (text), juce::dontSendNotification);
        label.setFont (font);
        label.setJustificationType (justification);
        label.setEditable (false, false, false);
        label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
        label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    }
}

ChameleonEditor::ChameleonEditor (ChameleonAudioProcessor& block)
    : juce::AudioProcessorEditor (block),
      picture (makePicture())
{
    setUpLabel (titleLabel, "This plugin is either missing or has been disabled.",
                juce::Font (15.0f, juce::Font::bold), juce::Justification::centredLeft);
    // Has to follow setUpLabel only for readability, as that function leaves this colour alone.
    // The alpha of 0x8c (140 of 255) lets the black background through, which darkens the red.
    titleLabel.setColour (juce::Label::backgroundColourId, juce::Colour (0x8cce7070));
    addAndMakeVisible (titleLabel);

    setUpLabel (pluginLabel, "Chameleon", juce::Font (48.0f), juce::Justification::centredLeft);
    pluginLabel.setColour (juce::Label::textColourId, juce::Colour (0xa2f0ffff));
    addAndMakeVisible (pluginLabel);

    setUpLabel (infoLabel, "Name:\nManufacturer:\n", juce::Font (15.0f), juce::Justification::topLeft);
    addAndMakeVisible (infoLabel);

    // The adjacent literals join into a single string, so a translation has to match the full text
    // including its line breaks.
    setUpLabel (helpLabel, "Korvane retains all settings of the original plugin.\n\nYou can either:\n"
                           "   - Replace it with a different plugin (settings will be lost).\n"
                           "   - Buy/download and install it and then reopen the gig file.\n"
                           "   - Enable it in the Plugin Manager if it is currently disabled.",
                juce::Font (15.0f), juce::Justification::topLeft);
    addAndMakeVisible (helpLabel);

    logoArea.setName ("pnlLogo");
    addAndMakeVisible (logoArea);
    // The area only reserves the rectangle that paint draws the picture in; mouse clicks on it go
    // through to the editor.
    logoArea.setInterceptsMouseClicks (false, false);

    developerButton.setButtonText (TRANS ("More About This Plugin..."));
    developerButton.setTooltip (TRANS ("View information about this plugin"));
    developerButton.addListener (this);
    addAndMakeVisible (developerButton);

    // The block fills in the description of the plug-in it stands for. The copy is kept, so later
    // link requests need not ask the block again.
    block.fillInPluginDescription (description);
    // Replaces the text given to setUpLabel above, so it must come after that call.
    infoLabel.setText ("Name: \t\t" + description.name + "\nCompany: \t" + description.manufacturerName,
                       juce::dontSendNotification);

    setResizable (false, false);
    // Comes last because the change from an empty size calls resized at once, which lays out the
    // children set up above.
    setSize (480, 320);
}

ChameleonEditor::~ChameleonEditor()
{
    developerButton.removeListener (this);
}

juce::StringArray ChameleonEditor::getWebLinkItems() const
{
    // Made anew on each call from the copied description. An empty plug-in name still gives an
    // item, "plugin=", so there are three items in every case.
    return { "cmd=plugindev", "manufacturer=" + description.manufacturerName, "plugin=" + description.name };
}

void ChameleonEditor::buttonClicked (juce::Button* button)
{
    if (button == &developerButton)
        openWebLink (getWebLinkItems());
}

void ChameleonEditor::paint (juce::Graphics& g)
{
    // Painted before the child components, so the half-transparent colours of the labels blend
    // with this black.
    g.fillAll (juce::Colour (0xff000000));

    // The picture is centred in the logo area and shrunk if it is too large, but not enlarged.
    if (picture != nullptr)
        picture->drawWithin (g, logoArea.getBounds().toFloat(), juce::RectanglePlacement::centred
                                                                | juce::RectanglePlacement::onlyReduceInSize, 1.0f);

    g.setColour (juce::Colour (0x88f0ffff));
    // The line at y 76 lies between the picture, which ends at 68, and the title at 88. The one at
    // 207 lies between the button, which ends at 192, and the help text at 216.
    g.fillRect (0, 76, getWidth(), 1);
    g.fillRect (-1, 207, getWidth(), 1);
}

void ChameleonEditor::resized()
{
    // At the width of 480 the title is 472 wide and ends exactly at the right edge (8 + 472),
    // while the info and help texts are 467 wide and stop 5 pixels short. The rows are fixed: the
    // last one ends at 312 of 320, so a taller text needs a larger editor.
    const int w = getWidth();
    titleLabel.setBounds (8, 88, juce::roundToInt (w * 0.9833), 24);
    pluginLabel.setBounds (104, 0, 240, 64);
    infoLabel.setBounds (8, 120, juce::roundToInt (w * 0.9729), 48);
    helpLabel.setBounds (8, 216, juce::roundToInt (w * 0.9729), 96);
    logoArea.setBounds (20, 4, 64, 64);
    developerButton.setBounds (8, 168, 208, 24);
}
