/*
 * Draws the background tile and the title banners of the tool windows. The tile is made on the
 * first request and kept in a function-local static, so later calls hand out the same picture,
 * while a banner is rendered anew on each call.
 */
#include "ui/ToolWindowArtwork.h"

#include "ui/EmbeddedFonts.h"
#include "ui/WidgetArtwork.h"

juce::Image getToolWindowTexture()
{
    static juce::Image texture = WidgetArtwork::makePanelTexture (0, 128, 128);
    return texture;
}

void fillWithToolWindowTexture (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto texture = getToolWindowTexture();

    if (texture.isNull())
        return;

    // The saved state gives the caller back its own clip and fill. The tiling starts at the area's
    // corner, so the pattern moves along with the area.
    g.saveState();
    g.reduceClipRegion (area);
    g.setTiledImageFill (texture, area.getX(), area.getY(), 1.0f);
    g.fillRect (area);
    g.restoreState();
}

juce::Image makeToolWindowHeader (const juce::String& title, int width, int height)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    juce::Graphics g (image);
    const auto area = image.getBounds().toFloat();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2b3440), 0.0f, 0.0f,
                                             juce::Colour (0xff15191f), 0.0f, area.getHeight(), false));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (juce::Colour (0xff4682b4));
    g.fillRect (area.withTrimmedTop (area.getHeight() - 2.0f));
    g.setColour (juce::Colour (0xffe8e8ec));
    g.setFont (EmbeddedFonts::sans (area.getHeight() * 0.5f, true));
    g.drawText (title, area.reduced (12.0f, 0.0f), juce::Justification::centredLeft, true);
    return image;
}
