/*
 * Draws a drop hint whose pictures are generated as SVG text and parsed once in the constructor.
 * Each timer tick moves currentFrame on and repaints, and paint() draws that frame over the
 * background at the bounds of imagePanel. The panel is a plain component that paints nothing
 * itself, so it serves only to hold the position that resized() gives it.
 */
#include "ui/FileDropIndicator.h"
#include "base/XmlFileReader.h"

namespace
{
// Each colour channel multiplied by 1/1.4 and truncated, alpha kept.
juce::Colour darkenedOnce (juce::Colour c)
{
    // The inner cast to int drops the fraction: 85 / 1.4 = 60.7 gives 60, and a second pass gives
    // 42. The constructor's 0xff555555 thus becomes 0xff2a2a2a.
    auto scale = [] (juce::uint8 v) { return (juce::uint8) (int) ((float) v / 1.4f); };
    return juce::Colour (scale (c.getRed()), scale (c.getGreen()), scale (c.getBlue()), c.getAlpha());
}

juce::String point (double x, double y)
{
    return juce::String (x, 3) + "," + juce::String (y, 3);
}
} // namespace

juce::String FileDropIndicator::getFrameSvg (int frame)
{
    // A U-shaped tray, the same in every frame.
    const double left = 6.954, right = 73.046, top = 25.477, bottom = 71.559;
    // The inner edges lie about 5 units inside the outer ones, which sets the thickness of the
    // walls and the floor.
    const double innerLeft = left + 5.045, innerRight = right - 5.043, innerBottom = bottom - 5.602;

    const juce::String tray = point (left, top) + " " + point (left, bottom) + " " + point (right, bottom) + " "
                            + point (right, top) + " " + point (innerRight, top) + " " + point (innerRight, innerBottom) + " "
                            + point (innerLeft, innerBottom) + " " + point (innerLeft, top);

    // An arrow whose shaft starts lower in each frame.
    const double shaftTops[] = { 4.048, 17.872, 35.597 };
    // Clamped, so a frame number outside 0..2 gives the nearest frame and not a read past the
    // array.
    const double shaftTop = shaftTops[juce::jlimit (0, 2, frame)];
    // The rest of the arrow hangs on shaftTop. In frame 2 the base is 35.597 + 10.099 = 45.696 and
    // the tip 61.439, just above the tray's inner floor at 65.957.
    const double shaftLeft = 34.336, shaftRight = 45.662, base = shaftTop + 10.099;
    const double headLeft = 25.272, headRight = 54.729, tipX = 40.208, tip = base + 15.743;

    const juce::String arrow = point (shaftLeft, shaftTop) + " " + point (shaftRight, shaftTop) + " " + point (shaftRight, base) + " "
                             + point (headRight, base) + " " + point (tipX, tip) + " " + point (headLeft, base) + " "
                             + point (shaftLeft, base);

    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 81 81\">"
           "<polygon fill=\"#fff\" stroke=\"none\" points=\"" + tray + "\"/>"
           "<polygon fill=\"#fff\" stroke=\"none\" points=\"" + arrow + "\"/>"
           "</svg>";
}

FileDropIndicator::FileDropIndicator()
    : backgroundColour (darkenedOnce (darkenedOnce (juce::Colour (0xff555555))))
{
    messageLabel.setText (TRANS ("Drop your rackspace files here"), juce::dontSendNotification);
    messageLabel.setFont (juce::Font (24.0f, juce::Font::plain));
    messageLabel.setJustificationType (juce::Justification::centred);
    messageLabel.setEditable (false, false, false);
    messageLabel.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    messageLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (messageLabel);

    imagePanel.setName ("pnlImage");
    addAndMakeVisible (imagePanel);

    // A frame that cannot be parsed is left out, so the list may hold fewer than three. The array
    // takes ownership of each released drawable.
    for (int i = 0; i < 3; ++i)
        if (auto svg = parseXmlText (getFrameSvg (i)))
            if (auto drawable = juce::Drawable::createFromSVG (*svg))
                frames.add (drawable.release());

    // Comes last because it calls resized(), which places the two children.
    setSize (600, 400);
}

FileDropIndicator::~FileDropIndicator()
{
    stopTimer();
}

void FileDropIndicator::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    // An index outside the array yields null, so with no frames only the background is painted.
    if (auto* frame = frames[currentFrame])
        frame->drawWithin (g, imagePanel.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
}

void FileDropIndicator::resized()
{
    messageLabel.setBounds (0, getHeight() / 2, getWidth(), 64);
    imagePanel.setBounds (getWidth() / 2 - 40, getHeight() / 2 - 80, 80, 80);
}

void FileDropIndicator::timerCallback()
{
    // Without frames the remainder below would divide by zero.
    if (frames.isEmpty())
        return;

    currentFrame = (currentFrame + 1) % frames.size();
    repaint();
}
