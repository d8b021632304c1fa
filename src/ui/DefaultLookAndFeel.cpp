/*
 * Paints panels, plugin blocks, pins, connectors, knobs, sliders, buttons and file rows for JUCE
 * components, and sets the colours that stock JUCE widgets look up. Construction fixes colours,
 * fonts, margins and tape edges first, then the first instance in the process builds the shared
 * style catalogue from itself. Slider and button callbacks take a WidgetLook from the child's
 * parent, fall back to JUCE's own drawing where the parent supplies none, and finish with the
 * status marks. At a physical scale of 1, costly layers are painted once into software images and
 * copied afterwards; at other scales they are drawn directly. The image caches are members changed
 * while drawing, without locks, and are emptied whole when full, so a reference taken from one
 * must be used before the next call that may add to it.
 */
#include "ui/DefaultLookAndFeel.h"

#include "base/LifecycleTrace.h"
#include "base/OptionKeys.h"
#include "ui/EmbeddedFonts.h"
#include "ui/WidgetArtwork.h"
#include "ui/WidgetLookSource.h"
#include "ui/WidgetStyleCatalogue.h"

#include <cmath>
#include <cstring>

namespace
{
// The catalogue is built once per process, by the first DefaultLookAndFeel.
bool catalogueBuilt = false;
// The instance that built the catalogue. It goes back to null when that instance dies while
// catalogueBuilt stays true, so a null owner does not mean that the catalogue is still to be
// built.
DefaultLookAndFeel* catalogueOwner = nullptr;

const juce::Colour whiteSmoke (0xfff5f5f5);
const juce::Colour steelBlue (0xff4682b4);
const juce::Colour lavender (0xffe6e6fa);
const juce::Colour darkGrey (0xff555555);
const juce::Colour grey (0xff808080);

constexpr float pi = juce::MathConstants<float>::pi;

// Looks at the direct parent only. The result is null for a child without a parent or under
// another kind of component, and the callers take that as the sign to use JUCE's stock drawing.
const WidgetLookSource* widgetOf (const juce::Component& child)
{
    return dynamic_cast<const WidgetLookSource*> (child.getParentComponent());
}

// Appends the points of a path that starts at (0, 0) to another, moved by (dx, dy),
// leaving out that start, so that two torn edges make one band.
void continueWith (juce::Path& band, const juce::Path& edge, float dx, float dy)
{
    juce::Path::Iterator it (edge);
    bool first = true;
    while (it.next())
    {
        if (first)
        {
            // An edge path opens at (0, 0) because Path::lineTo on an empty path starts there.
            // Copying that point would draw a spike back to the shifted origin, so the first
            // element is dropped when it is a sub-path start.
            first = false;
            if (it.elementType == juce::Path::Iterator::startNewSubPath)
                continue;
        }
        // A later sub-path start is joined with a line too, which keeps the band one closed
        // outline. Curves are not copied; the tape edges consist of straight lines.
        if (it.elementType == juce::Path::Iterator::lineTo || it.elementType == juce::Path::Iterator::startNewSubPath)
            band.lineTo (it.x1 + dx, it.y1 + dy);
    }
}

// Angles are in radians, clockwise from twelve o'clock, as JUCE measures them. Butt ends make the
// stroke stop exactly at from and to, so the arc does not read longer than its value.
void strokeArc (juce::Graphics& g, float cx, float cy, float radius, float from, float to, float width, juce::Colour colour)
{
    juce::Path arc;
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
    g.setColour (colour);
    g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}
} // namespace

//==============================================================================
DefaultLookAndFeel::DefaultLookAndFeel()
{
    LifecycleTrace::created ("DefaultLookAndFeel");

    audioColour = steelBlue;
    // Together with audioColour this tells the two signal kinds apart in both drawPin and
    // drawConnector, so a pin and its cable match.
    midiColour = juce::Colour (0xffc1521d);
    connectorThickness = 2.0f;
    pinSize = 13;

    setColourScheme();

    blockNameFont = juce::Font (juce::Font::getDefaultSansSerifFontName(), "Bold", 13.0f);
    smallFont = juce::Font (11.0f, juce::Font::plain);
    loadSharedImages();
    panelSideMargin = 45;
    panelTopMargin = 4;
    meterThumbnailSize = 32;

    padlockImage = WidgetArtwork::getShared ("padlock", [] { return WidgetArtwork::makePadlock(); });

    globalText.setText ("G L O B A L");
    globalText.setColour (juce::Colour (0xffc0c0c0));
    globalText.setJustification (juce::Justification::centred);
    // Needs panelSideMargin, set above: 45 - 18 gives a caption height of 27 inside the side
    // margin. The limits keep the height above zero should the margin be 18 or less.
    globalText.setFont (EmbeddedFonts::sans (juce::jlimit (0.1f, 10000.0f, (float) (panelSideMargin - 18))), true);

    makeTapeEdgePaths();

    // Runs last, because the catalogue is handed this object and should find its colours, fonts
    // and margins already set.
    if (! catalogueBuilt)
        buildWidgetStyles();
}

DefaultLookAndFeel::~DefaultLookAndFeel()
{
    // Only the owner clears the pointer; the death of another instance leaves it alone.
    // catalogueBuilt is not reset, so an instance made later does not build the catalogue again.
    if (catalogueOwner == this)
        catalogueOwner = nullptr;

    LifecycleTrace::deleted ("DefaultLookAndFeel");
}

// Null before the first build and again after the building instance has been destroyed, so callers
// must test it.
DefaultLookAndFeel* DefaultLookAndFeel::getCatalogueOwner()
{
    return catalogueOwner;
}

bool DefaultLookAndFeel::isCatalogueBuilt() noexcept
{
    return catalogueBuilt;
}

void DefaultLookAndFeel::buildWidgetStyles()
{
    if (catalogueBuilt)
        return;

    // Both variables are set before the build starts. If the build comes back here, directly or by
    // constructing another DefaultLookAndFeel, the test above ends the call instead of recursing,
    // and getCatalogueOwner already answers.
    catalogueBuilt = true;
    catalogueOwner = this;
    WidgetStyleCatalogue::build (*this);
}

void DefaultLookAndFeel::setColourScheme()
{
    // Colour::darker (a) divides each channel by 1 + a: 0x55 is 85, and 85 / 1.75 = 48.6, which is
    // kept as 48 or 0x30.
    const auto darkerGrey = darkGrey.darker (0.75f);        // 0xff303030
    const auto steelBlueDark = steelBlue.darker (0.4f);     // 0xff325c80
    // Colour::brighter (a) divides the distance to 255 by 1 + a: for red 0x46, 255 - (255 - 70) /
    // 1.4 = 122.9, kept as 122 or 0x7a.
    const auto steelBlueLight = steelBlue.brighter (0.4f);  // 0xff7aa5c9

    // Alpha zero leaves the list without a background of its own, so whatever its parent painted
    // shows through.
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::ListBox::textColourId, whiteSmoke);
    setColour (juce::ScrollBar::thumbColourId, whiteSmoke.darker (0.4f));
    setColour (juce::TextEditor::backgroundColourId, darkGrey);
    setColour (juce::TextEditor::textColourId, whiteSmoke);
    setColour (juce::TextEditor::highlightColourId, steelBlue);
    setColour (juce::TextEditor::highlightedTextColourId, whiteSmoke);
    setColour (juce::TextEditor::outlineColourId, grey);
    setColour (juce::TextEditor::focusedOutlineColourId, grey);
    setColour (juce::CaretComponent::caretColourId, whiteSmoke);
    setColour (juce::Label::textColourId, lavender);
    setColour (juce::Label::textWhenEditingColourId, whiteSmoke);
    setColour (juce::TabbedComponent::backgroundColourId, darkGrey);
    setColour (juce::TextButton::buttonColourId, darkGrey);
    setColour (juce::TextButton::buttonOnColourId, steelBlue);
    setColour (juce::TextButton::textColourOffId, lavender);
    setColour (juce::AlertWindow::backgroundColourId, darkerGrey);
    setColour (juce::AlertWindow::textColourId, lavender);
    setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xffff4500).darker (0.85f));
    setColour (juce::ProgressBar::backgroundColourId, juce::Colour (0xffc0c0c0));
    setColour (juce::ResizableWindow::backgroundColourId, darkerGrey);
    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xffffffff));
    setColour (juce::TooltipWindow::textColourId, steelBlueDark);
    setColour (juce::BubbleComponent::backgroundColourId, juce::Colour (0xffffffff));
    setColour (juce::BubbleComponent::outlineColourId, steelBlueDark);
    setColour (juce::HyperlinkButton::textColourId, steelBlueLight);
    setColour (juce::ToggleButton::textColourId, lavender);
    setColour (juce::GroupComponent::textColourId, lavender);
    setColour (juce::GroupComponent::outlineColourId, darkGrey);
    setColour (juce::ComboBox::backgroundColourId, darkGrey);
    setColour (juce::ComboBox::textColourId, lavender);
    setColour (juce::ComboBox::arrowColourId, lavender);
    setColour (juce::PopupMenu::backgroundColourId, darkerGrey);
    setColour (juce::PopupMenu::textColourId, whiteSmoke);
    setColour (juce::PopupMenu::headerTextColourId, whiteSmoke);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, steelBlue);
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffffffff));
    // Alpha 0xbf is 191 of 255, about 75 percent, so a little of the background still shows
    // through a button that is on.
    setColour (juce::DrawableButton::backgroundOnColourId, steelBlueLight.withAlpha ((juce::uint8) 0xbf));
    setColour (juce::DrawableButton::textColourId, whiteSmoke);
    setColour (juce::DrawableButton::textColourOnId, juce::Colour (0xffffffff));
    setColour (juce::Slider::textBoxBackgroundColourId, darkGrey);
    setColour (juce::Slider::textBoxTextColourId, whiteSmoke);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::Slider::textBoxHighlightColourId, steelBlue);
    setColour (juce::Slider::backgroundColourId, darkerGrey);
    setColour (juce::Slider::thumbColourId, grey);
    setColour (juce::FileSearchPathListComponent::backgroundColourId, darkGrey);

    // The file choosers draw on the dark window background: light names, a blue selection.
    setColour (juce::DirectoryContentsDisplayComponent::textColourId, whiteSmoke);
    setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, steelBlue);
    setColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId, juce::Colour (0xffffffff));
    setColour (juce::FileBrowserComponent::currentPathBoxBackgroundColourId, darkGrey);
    setColour (juce::FileBrowserComponent::currentPathBoxTextColourId, whiteSmoke);
    setColour (juce::FileBrowserComponent::currentPathBoxArrowColourId, lavender);
    setColour (juce::FileBrowserComponent::filenameBoxBackgroundColourId, darkGrey);
    setColour (juce::FileBrowserComponent::filenameBoxTextColourId, whiteSmoke);
    setColour (juce::FileChooserDialogBox::titleTextColourId, whiteSmoke);
}

// Makes four ragged edges that drawWidgetFrame pairs into tape bands: 0 with 1 for left and right,
// 2 with 3 for top and bottom. The second of each pair runs the opposite way, so that appending it
// to the first goes round the outline without crossing it. The points come from the shared random
// generator, so each call gives other shapes. edgeStep must be above zero or the loops cannot end.
void DefaultLookAndFeel::makeTapeEdgePaths()
{
    auto& random = juce::Random::getSystemRandom();
    for (auto& path : tapeEdgePaths)
        path.clear();

    // Left edge, downwards.
    for (float s = 0.0f; s < edgeLength;)
    {
        // The step is added before the point is made, so the last point lies at edgeLength or less
        // than one edgeStep beyond it. The edge therefore covers the full length and has no gap at
        // its end.
        s += random.nextFloat() * edgeStep;
        tapeEdgePaths[0].lineTo (random.nextFloat() * edgeJitter, s);
    }

    // Right edge, upwards.
    for (float t = edgeLength; t > 0.0f;)
    {
        t -= random.nextFloat() * edgeStep;
        // The jitter is negative here and positive on the left edge. Once this edge is moved right
        // by the widget's width, both sides are torn inwards and the band stays within that width.
        tapeEdgePaths[1].lineTo (-random.nextFloat() * edgeJitter, t);
    }

    // Top edge, to the right.
    for (float s = 0.0f;;)
    {
        // The same walk as the left edge with the axes exchanged. The test stands at the bottom of
        // the loop, so at least one point is made.
        s += random.nextFloat() * edgeStep;
        tapeEdgePaths[2].lineTo (s, random.nextFloat() * edgeJitter);
        if (s >= edgeLength)
            break;
    }

    // Bottom edge, to the left.
    for (float t = edgeLength; t > 0.0f;)
    {
        t -= random.nextFloat() * edgeStep;
        // Negative jitter again, as this edge is later moved down by the widget's height and must
        // be torn upwards into the band.
        tapeEdgePaths[3].lineTo (t, -random.nextFloat() * edgeJitter);
    }
}

juce::Image DefaultLookAndFeel::getBackgroundImage()
{
    return WidgetStyleCatalogue::getPanelTexture (0);
}

// Shares texture 0 with getBackgroundImage, so a change to that texture alters both backgrounds.
juce::Image DefaultLookAndFeel::getWindowBackgroundImage()
{
    return WidgetStyleCatalogue::getPanelTexture (0);
}

//==============================================================================
void DefaultLookAndFeel::drawStretchableLayoutResizerBar (juce::Graphics& g, int, int, bool, bool isMouseOver, bool isMouseDragging)
{
    g.fillAll (isMouseOver || isMouseDragging ? resizerBarHighlightColour : resizerBarColour);
}

void DefaultLookAndFeel::drawResizableFrame (juce::Graphics& g, int w, int h, const juce::BorderSize<int>& border)
{
    // The left border stands for all four sides. The thin outline runs at half the border, through
    // the middle of the handles: with a border of 10 it lies 5 in from each edge.
    const int b = border.getLeft(), c = b / 2;
    g.setColour (whiteSmoke);
    g.drawRect (c, c, w - 2 * c, h - 2 * c, 1);

    // Start, middle and end positions of the square handles. For a width of 200 and a border of 10
    // they are 0, 95 and 190.
    const int xs[] = { 0, w / 2 - b / 2, w - b };
    const int ys[] = { 0, h / 2 - b / 2, h - b };
    // Walks a grid of three by three and leaves out the centre, which gives eight handles: four
    // corners and four sides.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (row != 1 || column != 1)
                g.fillRect (xs[column], ys[row], b, b);
}

//==============================================================================
void DefaultLookAndFeel::drawPin (juce::Graphics& g, const PinLook& pin, bool isMouseOver)
{
    const float w = (float) pin.width, h = (float) pin.height;
    // Pie angles run clockwise from the top. From pi / 2 to 3 pi / 2 is the lower half of the
    // disc, used for inputs; from -pi / 2 to pi / 2 is the upper half, used for outputs. Under the
    // mouse either becomes a full disc.
    juce::Path shape;
    if (isMouseOver)
        shape.addEllipse (1.0f, 1.0f, w - 2.0f, h - 2.0f);
    else if (pin.isInput)
        shape.addPieSegment (1.0f, 1.0f, w - 2.0f, h - 4.0f, pi * 0.5f, pi * 1.5f, 0.0f);
    else
        shape.addPieSegment (1.0f, 2.0f, w - 2.0f, h - 4.0f, -pi * 0.5f, pi * 0.5f, 0.0f);

    auto colour = pin.channel == PinLook::midiChannel ? midiColour : audioColour;
    if (isMouseOver)
        colour = colour.brighter (0.6f);
    // Comes after the brightening and replaces its result, so a virtual channel keeps one fill
    // colour and shows the mouse only by its full disc and outline.
    if (pin.isVirtualChannel)
        colour = juce::Colour (0xff87cefa);

    g.setColour (colour);
    g.fillPath (shape);

    if (isMouseOver)
    {
        g.setColour (colour.darker (0.6f));
        g.strokePath (shape, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    }
}

void DefaultLookAndFeel::drawConnector (juce::Graphics& g, const ConnectorLook& connection, bool highlighted)
{
    if (connection.path == nullptr)
        return;

    // One MIDI end is enough to colour the whole connector as MIDI, so it does not matter which
    // end is looked at first.
    const bool midi = connection.sourceChannel == PinLook::midiChannel || connection.destinationChannel == PinLook::midiChannel;
    auto colour = midi ? midiColour : audioColour;
    // Each call divides the distance to 255 by 1.4, so two of them divide it by 1.96, about half
    // way to white.
    if (highlighted)
        colour = colour.brighter (0.4f).brighter (0.4f);

    g.setColour (colour);
    // The path is filled, not stroked, so it must already be the outline of a cable with its
    // thickness.
    g.fillPath (*connection.path);
}

// Paints back to front: body, bypass bar or mute badge, caption, handle and marks, icon, then the
// selection. The caption must come after the bar to stay readable, and the selection comes last so
// that its tint covers everything.
void DefaultLookAndFeel::drawPluginComponent (juce::Graphics& g, const PluginBlockLook& block)
{
    const int w = block.width, h = block.height, p = pinSize;

    if (block.isMidiChannelConstrainer)
    {
        // No box: a disc, or a bar across while it blocks all MIDI; its caption and
        // handle follow as on any block.
        g.setColour (midiColour);
        // With a pin size of 13, the disc runs from y = 5 for a height of h - 11, and so fills
        // nearly the whole block.
        if (block.blocksAllChannels)
            g.drawLine (4.0f, (float) (h / 2), (float) (w - 4), (float) (h / 2), 3.0f);
        else
            g.fillEllipse (1.0f, (float) (p / 2 - 1), (float) (w - 2), (float) (h - p + 2));
    }
    else
    {
        // The tests go from special to general: a placeholder is dark red whatever it stands in
        // for, then the audio input and output nodes have their own colours, and only the
        // remaining blocks are coloured by category.
        juce::Colour fill;
        if (block.isPlaceholder)
            fill = juce::Colours::darkred.darker (0.4f);
        else if (block.isAudioInputNode)
            fill = juce::Colour (0xffac3000);
        else if (block.isAudioOutputNode)
            fill = juce::Colour (0xff865f00);
        else
        {
            switch (block.category)
            {
                case PluginBlockLook::effect:     fill = juce::Colour (0xff00649a); break;
                case PluginBlockLook::instrument: fill = juce::Colour (0xff267f00); break;
                case PluginBlockLook::midi:       fill = juce::Colour (0xffc1521d); break;
                case PluginBlockLook::global:     fill = juce::Colour (0xff616360); break;
                case PluginBlockLook::comment:    fill = juce::Colour (0xffa0a000); break;
                default:                          fill = juce::Colour (0xff333333); break;
            }
        }

        // Leaves strips at the top and bottom for the pins. With a pin size of 13 and a height of
        // 60 the body starts at 6 + 2 = 8 and is 60 - 13 - 4 = 43 high, ending at 51.
        const juce::Rectangle<float> body (4.0f, (float) (p / 2 + 2), (float) (w - 8), (float) (h - p - 4));
        g.setColour (fill);
        g.fillRoundedRectangle (body, 8.0f);
        // A comment block gets a fully transparent outline, which leaves only its fill visible
        // while the drawing call stays the same for all categories.
        g.setColour (block.category == PluginBlockLook::comment ? juce::Colours::transparentBlack
                                                                : juce::Colour (0xffc0c0c0).brighter (0.8f));
        g.drawRoundedRectangle (body, 8.0f, 4.0f);
    }

    // A handle name takes the second quarter of the block, so the caption moves down to the lower
    // three quarters. At a height of 60 the handle starts at 15 and the caption area runs from 15
    // to 60.
    const bool hasHandle = block.handleName.isNotEmpty();
    const juce::Rectangle<int> captionArea = hasHandle ? juce::Rectangle<int> (4, h / 4, w - 8, 3 * (h / 4))
                                                       : juce::Rectangle<int> (4, 4, w - 8, h - 8);
    // The bypass bar is 20 high and follows the centre of the caption. At a height of 60 it covers
    // 20 to 40 without a handle, around the caption's centre at 30, and 28 to 48 with one, around
    // 37.5.
    const int bar = hasHandle ? h / 2 - 2 : h / 2 - 10;

    // The audio input and output nodes show no bypass bar. On other blocks bypass wins over mute,
    // so a block that is both shows the bar and not the badge.
    if (! block.isAudioInputNode && ! block.isAudioOutputNode && block.isBypassed)
    {
        g.setColour (juce::Colour (0x7fff0000));
        g.fillRoundedRectangle (0.0f, (float) bar, (float) w, 20.0f, 1.0f);
    }
    else if (block.isMutedGainBlock)
    {
        const juce::Rectangle<float> badge ((float) (w - 22), 2.0f, 20.0f, 12.0f);
        g.setColour (juce::Colour (0xbfff0000));
        g.fillRoundedRectangle (badge, 3.0f);
        g.setColour (whiteSmoke);
        g.drawRoundedRectangle (badge, 3.0f, 1.0f);
        g.setFont (blockNameFont);
        g.drawFittedText ("M", w - 18, 6, 12, 4, juce::Justification::centred, 1);
    }

    g.setColour (juce::Colour (0xffffffff));
    g.setFont (juce::Font (14.0f));
    g.drawFittedText (block.caption, captionArea, juce::Justification::centred, 1);

    if (hasHandle)
    {
        // The OSC mark's width sets the spacing for both marks. With w = 100 and s = 16 the OSC
        // mark is at 69 and the script mark at 53; the script mark keeps that slot even while OSC
        // is off.
        const int s = oscMarkImage.isValid() ? oscMarkImage.getWidth() : 0;
        g.setFont (smallFont);
        g.drawFittedText (block.handleName, 14, 15, w - 2 * s - 15, h / 4, juce::Justification::left, 1);
        if (block.oscEnabled && oscMarkImage.isValid())
            g.drawImageAt (oscMarkImage, w - s - 15, 15);
        if (block.scriptEnabled && scriptMarkImage.isValid())
            g.drawImageAt (scriptMarkImage, w - 2 * s - 15, 15);
    }

    if (block.icon != nullptr)
        block.icon->drawWithin (g, { 0.0f, 0.0f, 18.0f, 18.0f }, juce::RectanglePlacement::centred, 1.0f);

    if (block.isSelected)
    {
        // Alpha 0x3f is about a quarter, so the block stays readable under the selection tint.
        g.setColour (juce::Colour (0x3f4682b4));
        g.fillRect (0, 0, w, h);

        const float dashes[] = { 5.0f, 3.0f };
        const float fw = (float) w, fh = (float) h;
        g.setColour (whiteSmoke);
        g.drawDashedLine ({ 0.0f, 0.0f, fw, 0.0f }, dashes, 2, 3.0f);
        g.drawDashedLine ({ fw, 0.0f, fw, fh }, dashes, 2, 3.0f);
        g.drawDashedLine ({ fw, fh, 0.0f, fh }, dashes, 2, 3.0f);
        g.drawDashedLine ({ 0.0f, fh, 0.0f, 0.0f }, dashes, 2, 3.0f);
    }
}

// Shows a panel from a cached picture when that gives the same pixels as painting it, and
// otherwise passes it straight to paintRackUnit. The first request for a key paints and stores the
// picture; later ones only copy it.
void DefaultLookAndFeel::drawRackUnit (juce::Graphics& g, const RackUnitLook& panel)
{
    const bool custom = panel.style == RackUnitLook::customColourStyle;
    // A style outside the array gives null, which counts as not opaque below, so such a panel is
    // painted directly without a texture.
    const auto* style = custom ? nullptr : (juce::isPositiveAndBelow (panel.style, panelStyles.size()) ? &panelStyles.getReference (panel.style) : nullptr);
    const bool opaque = custom ? panel.customColour.isOpaque()
                               : (style != nullptr && style->texture.isValid() && ! style->texture.hasAlphaChannel());
    // Widened before the multiplication, so that large sizes cannot overflow an int.
    const juce::int64 pixels = (juce::int64) panel.width * (juce::int64) panel.height;

    // The cached picture has no alpha and one pixel per unit. A translucent fill would lose what
    // lies behind it, and another scale factor would blur the copy. A panel larger than the whole
    // budget could not be kept within it, and an empty one has nothing to store.
    if (! opaque || pixels <= 0 || pixels > maxPanelCachePixels
        || g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
    {
        paintRackUnit (g, panel);
        return;
    }

    // Holds every field of the panel that paintRackUnit reads; a new one read there must be added
    // here, or differing panels would share a picture. Margins and style textures are not in the
    // key, so pictures already stored do not follow a change to them. The colour is 0 for a
    // textured style, where it has no effect.
    const PanelKey key { panel.style, panel.width, panel.height, custom ? panel.customColour.getARGB() : 0u,
                         panel.highlighted, panel.isGlobal };
    auto found = panelImages.find (key);
    if (found == panelImages.end())
    {
        // The cache is dropped whole instead of entry by entry. Since the panel alone fits the
        // budget, the total stays within it after the new entry.
        if (panelCachePixels + pixels > maxPanelCachePixels)
        {
            panelImages.clear();
            panelCachePixels = 0;
        }

        // Opaque, so kept without alpha: copied into an opaque window it is a plain copy.
        juce::Image image (juce::Image::RGB, panel.width, panel.height, true, juce::SoftwareImageType());
        {
            // The inner scope ends this Graphics before the image is moved into the map.
            juce::Graphics ig (image);
            paintRackUnit (ig, panel);
        }
        panelCachePixels += pixels;
        found = panelImages.emplace (key, std::move (image)).first;
    }

    g.drawImageAt (found->second, 0, 0);
}

// Paints the fill, the dimmed margins, the screws, the face, its outline and the optional caption,
// in that order. It works the same on the screen and on the cache image, so it must depend on
// nothing but the panel and this object's settings.
void DefaultLookAndFeel::paintRackUnit (juce::Graphics& g, const RackUnitLook& panel)
{
    const int w = panel.width, h = panel.height, m = panelSideMargin, t = panelTopMargin;
    const bool custom = panel.style == RackUnitLook::customColourStyle;
    const auto* style = custom ? nullptr : (juce::isPositiveAndBelow (panel.style, panelStyles.size()) ? &panelStyles.getReference (panel.style) : nullptr);

    // Selects the panel's fill and tells whether there is one. Callers must test the result: on
    // false the Graphics still holds its previous colour, and filling would paint with that.
    auto setFill = [&]
    {
        if (custom)
        {
            g.setColour (panel.customColour);
            return true;
        }
        if (style != nullptr && style->texture.isValid())
        {
            // Both fills start their tiles at (0, 0), so the texture of the face continues that of
            // the margins without a seam.
            g.setTiledImageFill (style->texture, 0, 0, 1.0f);
            return true;
        }
        return false;
    };

    const juce::Rectangle<float> face ((float) m, (float) t, (float) (w - 2 * m), (float) (h - 2 * t));

    // The face is the same fill as the margins, undimmed. With an opaque fill and the
    // screws clear of the face, filling once and dimming only the margins gives the same
    // pixels (anti-aliased face edges included) for half the work: the texture fills are
    // most of a panel's repaint.
    const bool opaqueFill = custom ? panel.customColour.isOpaque()
                                   : (style != nullptr && style->texture.isValid() && ! style->texture.hasAlphaChannel());
    // A translucent fill becomes denser with a second coat, and screws reaching into the face must
    // be covered by it again. Either case needs the face filled separately after the screws.
    const bool fillOnce = opaqueFill && screwInset + screwSize <= m;

    if (setFill())
        g.fillRect (0, 0, w, h);

    // Black at alpha 0x59, which is 89 of 255, darkens what it covers by about 35 percent.
    g.setColour (juce::Colour (0x59000000));
    if (fillOnce)
    {
        juce::Path margins;
        margins.addRectangle (0.0f, 0.0f, (float) w, (float) h);
        margins.addRoundedRectangle (face, (float) t);
        // With the even-odd rule the area inside both shapes counts as outside, so only the frame
        // between the panel's rectangle and the rounded face is dimmed.
        margins.setUsingNonZeroWinding (false);
        g.fillPath (margins);
    }
    else
    {
        g.fillRect (0, 0, w, h);
    }

    // Styles 0 to 11 bring their own screw; a style outside that range, or past the end of the
    // array, takes the screw of style 0. The test for an empty array comes first because
    // getReference needs an existing element.
    const auto* screwStyle = panelStyles.isEmpty() ? nullptr
                                                   : &panelStyles.getReference (panel.style >= 0 && panel.style < 12 && panel.style < panelStyles.size() ? panel.style : 0);
    if (screwStyle != nullptr && screwStyle->screw.isValid())
    {
        const auto& screw = screwStyle->screw;
        const int s = screwSize, i = screwInset;
        for (auto corner : { juce::Point<int> (i, i), juce::Point<int> (w - s - i, i), juce::Point<int> (w - s - i, h - s - i), juce::Point<int> (i, h - s - i) })
            g.drawImage (screw, corner.x, corner.y, s, s, 0, 0, screw.getWidth(), screw.getHeight());
    }

    // The fill has to be selected again, because the dimming left its translucent black in the
    // Graphics.
    if (! fillOnce && setFill())
        g.fillRoundedRectangle (face, (float) t);

    g.setColour (juce::Colour (0x7ff5f5f5));
    g.drawRoundedRectangle (face, (float) t, (float) (panelOutlineThickness * (panel.highlighted ? 2 : 1)));

    if (panel.isGlobal)
    {
        // The caption is laid out lying down, h long and m high, and turned upright only when
        // drawn.
        const juce::Parallelogram<float> box ({ 0.0f, 0.0f }, { (float) h, 0.0f }, { 0.0f, (float) m });
        // globalText is kept between calls, so its box is set only when the panel's size differs
        // from the last one drawn.
        if (globalText.getBoundingBox() != box)
            globalText.setBoundingBox (box);

        // The caption runs between the screws: on a panel too short for it at its full
        // size it is drawn smaller about its centre (down to a readable least) rather
        // than over them.
        const float clearOfScrews = (float) (h - 2 * (screwInset + screwSize + 2));
        const float fullLength = globalText.getFont().getStringWidthFloat (globalText.getText());
        // Keeps the caption at least 9 high: at a font height of 27 the least scale is 9 / 27 =
        // 0.33. A font already smaller than 9 is left at scale 1, not enlarged.
        const float least = juce::jmin (1.0f, 9.0f / juce::jmax (1.0f, globalText.getFont().getHeight()));
        // With a caption of 120 and 90 clear between the screws the scale is 0.75. On a very short
        // panel the clear length can be negative; the quotient then falls below the least scale,
        // which is used instead.
        const float scale = fullLength <= clearOfScrews ? 1.0f : juce::jmax (least, clearOfScrews / fullLength);
        // Turning by a quarter to the left and moving down by h takes a point (x, y) to (y, h -
        // x). The text therefore starts at the bottom of the left margin and reads upwards. The
        // scaling must come first, while the centre is still (h / 2, m / 2).
        globalText.draw (g, 0.75f, juce::AffineTransform::scale (scale, scale, (float) h * 0.5f, (float) m * 0.5f)
                                       .rotated (-pi * 0.5f)
                                       .translated (0.0f, (float) h));
    }
}

//==============================================================================
int DefaultLookAndFeel::knobFrameForProportion (double proportion, int numFrames) noexcept
{
    // A NaN must be caught here, since converting it to int is undefined.
    if (numFrames <= 1 || std::isnan (proportion))
        return 0;
    // Rounding up makes frame 0 mean exactly the minimum. With 101 frames a proportion of 0.001
    // gives 0.1 and so frame 1, while 0.5 gives frame 50 and 1.0 gives frame 100.
    return juce::jlimit (0, numFrames - 1, (int) std::ceil ((double) (numFrames - 1) * juce::jlimit (0.0, 1.0, proportion)));
}

// Turns a value into 0..1 for the choice of a frame. A reversed range works as well: value 4
// between minimum 10 and maximum 0 gives -6 / -10 = 0.6.
double DefaultLookAndFeel::proportionOfRange (double value, double minimum, double maximum) noexcept
{
    const double span = maximum - minimum;
    // An empty range would divide by zero. A NaN span needs its own test, because NaN compares as
    // different from 0 and passes the one before it.
    if (std::isnan (value) || ! (span != 0.0) || std::isnan (span))
        return 0.0;
    return juce::jlimit (0.0, 1.0, (value - minimum) / span);
}

void DefaultLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    auto* widget = widgetOf (slider);
    if (widget == nullptr)
    {
        juce::LookAndFeel_V3::drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
        return;
    }

    const auto look = widget->getWidgetLook();
    const double value = slider.getValue();
    // Two measures of the same value: its proportion of the slider's own range chooses the picture
    // frame, and the look's mapped value sets the ring.
    drawKnob (g, x, y, width, height, proportionOfRange (value, slider.getMinimum(), slider.getMaximum()),
              look.getMappedValue (value), look);
}

// Draws the ring, the back plate and the knob frame, back to front. At scale 1 a knob with several
// layers is assembled once by getComposedPicture and then copied; otherwise the layers are drawn
// one by one further down. Both routes must keep the same order and positions, or a knob would
// change its look with the zoom.
void DefaultLookAndFeel::drawKnob (juce::Graphics& g, int x, int y, int width, int height, double proportion,
                                   double mappedValue, const WidgetLook& look)
{
    const float n = (float) mappedValue;
    const float rMin = look.getRangeMinimum(), rMax = look.getRangeMaximum();
    const float r = (float) juce::jmin (width, height) * 0.5f;
    float cx = (float) x + (float) width * 0.5f;
    const float cy = (float) y + (float) height * 0.5f;
    // The largest square that fits the area, about its centre. The plate and the round knob's
    // frame are fitted to it, so they are not distorted in an oblong area.
    const juce::Rectangle<float> square (cx - r, cy - r, 2.0f * r, 2.0f * r);
    const auto& ring = look.ring;
    const bool unzoomed = g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f;

    // The ring: at most two arcs, drawn in order.
    struct Arc
    {
        float from, to;
        juce::Colour colour;
    };
    Arc arcs[2] {};
    int numArcs = 0;
    float arcCx = cx, radius = 0.0f, stroke = 0.0f;

    // Only displayRange 2 shows the value. A drawbar shows no ring, and an expression pedal gets
    // dashed lines further down.
    if (look.displayRange == 2 && ! look.isDrawbar() && ! look.isExpressionPedal())
    {
        const float a0 = ring.startAngle, span = ring.endAngle - ring.startAngle;
        arcCx = (look.styleIndex >= 0 && look.styleIndex <= 3) ? cx - 1.0f : cx;
        radius = r * ring.radiusFactor;
        // Scales the ring's thickness with the knob: a knob 60 wide with a design width of 120 and
        // a thickness of 4 gets a stroke of 2. The lower bound of 1 prevents a division by zero.
        stroke = (float) juce::jmin (look.width, look.height) / (float) juce::jmax (1, look.designWidth) * ring.thickness;
        const auto colour = [] (juce::Colour c, float alpha) { return c.withAlpha (juce::jlimit (0.0f, 1.0f, alpha)); };
        const float c = ring.centre;

        if (c <= 0.0f)
        {
            arcs[numArcs++] = { a0 + span * rMin, a0 + span * rMax, colour (ring.colour, ring.alpha) };
            // Drawn over the faint arc of the whole range with twice its alpha, so an alpha of 0.3
            // becomes 0.6 and the value stands out in the same colour.
            arcs[numArcs++] = { a0 + span * rMin, a0 + span * n, colour (ring.colour, 2.0f * ring.alpha) };
        }
        else if (n > c)
        {
            // A centred ring grows away from its centre: with c = 0.5 and n = 0.75 the arc covers
            // the third quarter of the span.
            arcs[numArcs++] = { a0 + span * c, a0 + span * n, colour (ring.colour, ring.alpha) };
        }
        else if (n < c)
        {
            // Below the centre the arc runs from the value up to the centre in its own colour.
            // When n equals c neither branch applies and no arc is drawn.
            arcs[numArcs++] = { a0 + span * n, a0 + span * c, colour (ring.colourBelowCentre, ring.alpha) };
        }
    }

    // The back plate, scaled once to the knob's square.
    const juce::Image* plate = nullptr;
    const juce::Image* scaledPlate = nullptr;
    const int px = juce::roundToInt (square.getX()), py = juce::roundToInt (square.getY());
    if (look.backPlateVisible && look.backPlate >= 0 && look.backPlate <= 5 && look.backPlate < backPlateImages.size())
    {
        // plate is set even when its image turns out to be invalid or must be enlarged.
        // scaledPlate then stays null, which rules out the composed picture.
        plate = &backPlateImages.getReference (look.backPlate);
        const auto& scaled = getScaledImage (g, *plate, juce::roundToInt (square.getWidth()), juce::roundToInt (square.getHeight()));
        // Points into the scaledImages cache, or at the plate itself when the sizes agree. No
        // other call to getScaledImage may come before its last use, as that could empty the
        // cache.
        if (scaled.isValid())
            scaledPlate = &scaled;
    }

    // Only the frame shown is painted into the strip (see KnobStripTable).
    const int numFrames = knobImages.getNumFrames (look.styleIndex);
    // Drawbar strips are stored in the opposite order: with 9 frames a proportion of 0 shows frame
    // 8 and a proportion of 1 shows frame 0.
    const int frame = look.isDrawbar() ? numFrames - 1 - knobFrameForProportion (proportion, numFrames)
                                       : knobFrameForProportion (proportion, numFrames);
    const auto& strip = knobImages.getWithFrame (look.styleIndex, frame);
    const bool hasFrame = strip.isValid() && numFrames > 0;
    const int dx = juce::roundToInt (square.getX()), dy = juce::roundToInt (square.getY());
    const int dw = juce::roundToInt (square.getWidth()), dh = juce::roundToInt (square.getHeight());

    // Drawn at its own pixel size, the frame is scaled once and copied after; drawn
    // zoomed, it is scaled from the strip so that it stays sharp.
    const juce::Image* scaledFrame = nullptr;
    if (hasFrame && ! look.isDrawbar() && unzoomed)
    {
        // This picture lives in a cache separate from the plate's, so fetching it cannot
        // invalidate scaledPlate.
        const auto& scaled = getScaledKnobFrame (look.styleIndex, frame, strip, dw, dh);
        if (scaled.isValid())
            scaledFrame = &scaled;
    }

    // A knob whose layers are all pictures at their drawn size is one composed picture.
    const bool composable = unzoomed && ! look.isDrawbar() && ! look.isExpressionPedal()
                            && (plate == nullptr || scaledPlate != nullptr)
                            && (! hasFrame || scaledFrame != nullptr)
                            && (numArcs > 0 || plate != nullptr);
    // A bare frame does not qualify, because it is already a single copied picture. A plate or
    // frame that could not be scaled does not either, as it would have to be drawn from its
    // full-size source.
    if (composable)
    {
        // Positions are taken relative to the slider's corner, so equal knobs at different places
        // share one picture.
        const float relCx = arcCx - (float) x, relCy = cy - (float) y;
        ComposedKey key;
        // The first number names the kind of picture: 1 for a knob, 2 for a drawbar frame, 3 for a
        // placed image. All three share one map, and the tag keeps their keys apart.
        key.add (1);
        key.add (look.styleIndex);
        // -1 stands for a missing frame here, and for a missing plate below, since 0 is a real
        // index in both.
        key.add (hasFrame ? frame : -1);
        key.add (dx - x); key.add (dy - y); key.add (dw); key.add (dh);
        key.add (plate != nullptr ? look.backPlate : -1);
        key.add (px - x); key.add (py - y);
        key.add (numArcs);
        key.add (relCx); key.add (relCy); key.add (radius); key.add (stroke);
        // Whatever the painting callback uses must be in the key. The arcs carry the current
        // value, so each new ring position is a picture of its own.
        for (int i = 0; i < numArcs; ++i)
        {
            key.add (arcs[i].from);
            key.add (arcs[i].to);
            key.add (arcs[i].colour.getARGB());
        }

        // The picture must enclose every layer, since anything outside is cut off. It starts with
        // the frame's square and grows by the plate and the ring.
        juce::Rectangle<int> area (dx - x, dy - y, dw, dh);
        if (scaledPlate != nullptr)
            area = area.getUnion ({ px - x, py - y, scaledPlate->getWidth(), scaledPlate->getHeight() });
        if (numArcs > 0)
        {
            // The outer edge of the stroke plus 2 pixels for its smoothed rim: radius 30 and
            // stroke 4 give 34.
            const float outer = radius + stroke * 0.5f + 2.0f;
            area = area.getUnion (juce::Rectangle<float> (relCx - outer, relCy - outer, 2.0f * outer, 2.0f * outer).getSmallestIntegerContainer());
        }

        // The callback runs only when the key is new, and within this call, so it may capture
        // local variables by reference.
        const auto& picture = getComposedPicture (key, area, [&] (juce::Graphics& pg, juce::Point<int> offset)
        {
            for (int i = 0; i < numArcs; ++i)
                strokeArc (pg, relCx - (float) offset.x, relCy - (float) offset.y, radius, arcs[i].from, arcs[i].to, stroke, arcs[i].colour);
            // JUCE applies the current colour's alpha to images, so the arcs' translucent colour
            // must be replaced before the pictures are drawn.
            pg.setColour (juce::Colours::white);
            if (scaledPlate != nullptr)
                pg.drawImageAt (*scaledPlate, px - x - offset.x, py - y - offset.y);
            if (scaledFrame != nullptr)
                pg.drawImageAt (*scaledFrame, dx - x - offset.x, dy - y - offset.y);
        });

        g.setColour (juce::Colours::white);
        // The offset leads from the slider's corner to the picture's, and may be negative when the
        // ring reaches outside the slider's area.
        g.drawImageAt (picture.image, x + picture.offset.x, y + picture.offset.y);
        // The marks stay out of the composed picture because they depend on the settings and the
        // group, which are not in its key.
        drawWidgetStatusMarks (g, look);
        return;
    }

    for (int i = 0; i < numArcs; ++i)
        strokeArc (g, arcCx, cy, radius, arcs[i].from, arcs[i].to, stroke, arcs[i].colour);

    if (look.displayRange == 2 && look.isExpressionPedal())
    {
        // The pedal's indicator is a vertical line so thick that its dashes appear as stacked
        // bars, 3 high with gaps of 1. A width of 50 gives a thickness of 25 + 10 = 35.
        const float lineX = (float) (width / 2);
        const float thickness = (float) (width / 2 + width / 5);
        const float dashes[] = { 3.0f, 1.0f };
        const float bottom = (float) (y + height);

        g.setColour (ring.colour.withAlpha (juce::jlimit (0.0f, 1.0f, ring.alpha)));
        g.drawDashedLine ({ lineX, bottom - (float) height * rMin, lineX, bottom - (float) height * rMax }, dashes, 2, thickness);
        g.setColour (ring.colour.withAlpha (juce::jlimit (0.0f, 1.0f, 3.0f * ring.alpha)));
        // Covers the part from the range's minimum to the value at three times the alpha, over the
        // faint line of the whole range. The limit keeps the alpha at 1 or below.
        g.drawDashedLine ({ lineX, bottom - (float) height * rMin, lineX, bottom - (float) height * n }, dashes, 2, thickness);
        g.setColour (juce::Colours::white);
    }

    // Pictures are drawn opaque whatever colour the indicators left behind (a centred
    // ring ends at the ring's own alpha).
    g.setColour (juce::Colours::white);

    if (scaledPlate != nullptr)
        g.drawImageAt (*scaledPlate, px, py);
    else if (plate != nullptr && plate->isValid())
        g.drawImage (*plate, square, juce::RectanglePlacement::stretchToFit);

    if (hasFrame)
    {
        // Strip frames are stacked from top to bottom. A round knob's frames are square, so frame
        // 10 of a strip 64 wide starts at y = 640.
        const int sw = strip.getWidth(), sh = strip.getHeight();

        if (! look.isDrawbar())
        {
            if (scaledFrame != nullptr)
                g.drawImageAt (*scaledFrame, dx, dy);
            else
                g.drawImage (strip, dx, dy, dw, dh, 0, sw * frame, sw, sw);
        }
        else
        {
            // Drawbar frames are not square, so their height comes from the strip's height divided
            // by the number of frames.
            const int v = sh / numFrames;
            const float scaledHeight = (float) v / (float) sw * (float) width;
            juce::Rectangle<int> target;

            // Keeps the frame's proportions. A frame of 40 by 200 in an area 30 wide would be 150
            // high: with a height of 180 it fills the width, and with a height of 100 the height
            // decides and it becomes 100 x 40 / 200 = 20 wide, centred.
            if ((float) height >= scaledHeight)
            {
                target = { x, y + 5, width, juce::roundToInt (scaledHeight) };
            }
            else
            {
                const float d = (float) height * (float) sw / (float) v;
                target = { juce::roundToInt (cx - d * 0.5f), y + 5, juce::roundToInt (d), height };
            }

            // A drawbar frame is scaled once per size and copied after.
            if (unzoomed && target.getWidth() > 0 && target.getHeight() > 0)
            {
                // The place is left out of the key: the picture is made at the origin, so drawbars
                // of one size share it wherever they stand.
                ComposedKey key;
                key.add (2);
                key.add (look.styleIndex);
                key.add (frame);
                key.add (target.getWidth());
                key.add (target.getHeight());
                const auto& picture = getComposedPicture (key, target.withZeroOrigin(), [&] (juce::Graphics& pg, juce::Point<int> offset)
                {
                    pg.drawImage (strip, -offset.x, -offset.y, target.getWidth(), target.getHeight(), 0, frame * v, sw, v);
                });
                g.drawImageAt (picture.image, target.getX() + picture.offset.x, target.getY() + picture.offset.y);
            }
            else
            {
                g.drawImage (strip, target.getX(), target.getY(), target.getWidth(), target.getHeight(), 0, frame * v, sw, v);
            }
        }
    }

    drawWidgetStatusMarks (g, look);
}

// Stores the exact bits of the float, so that 1.25 and 1.5 stay different keys where a conversion
// to an integer would merge them. memcpy is the defined way to read the bits.
void DefaultLookAndFeel::ComposedKey::add (float value) noexcept
{
    juce::uint32 bits;
    static_assert (sizeof (bits) == sizeof (value));
    std::memcpy (&bits, &value, sizeof (bits));
    add (bits);
}

const DefaultLookAndFeel::ComposedPicture& DefaultLookAndFeel::getComposedPicture (
    const ComposedKey& key, juce::Rectangle<int> area, const std::function<void (juce::Graphics&, juce::Point<int>)>& paint,
    const juce::Image& source)
{
    // A hit returns without calling paint, so a key that lacks something paint depends on would
    // bring back an outdated picture. The reference holds until a later call empties the cache;
    // callers draw from it at once.
    if (auto found = composedPictures.find (key); found != composedPictures.end())
        return found->second;

    // An empty area counts as one pixel and gets an image of that size, so the picture is valid in
    // every case.
    const juce::int64 pixels = (juce::int64) juce::jmax (1, area.getWidth()) * juce::jmax (1, area.getHeight());
    // The budget counts pixels, not entries. A picture larger than the whole budget is still
    // stored, and the next new picture then empties the cache.
    if (composedPixels + pixels > maxComposedPixels)
    {
        composedPictures.clear();
        composedPixels = 0;
    }

    ComposedPicture picture;
    picture.offset = area.getPosition();
    // Keeps a reference to the source for the entry's lifetime. drawPlacedImage uses the address
    // of the source's pixel data in its key, and while the entry exists that address cannot pass
    // to another image.
    picture.source = source;
    picture.image = juce::Image (juce::Image::ARGB, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()), true,
                                 juce::SoftwareImageType());
    {
        juce::Graphics pg (picture.image);
        paint (pg, picture.offset);
    }
    composedPixels += pixels;
    return composedPictures.emplace (key, std::move (picture)).first->second;
}

// Draws the image through the composed cache and returns true, or draws nothing and returns false,
// in which case the caller must draw it itself. It keeps the fractional position, so the result
// matches direct drawing.
bool DefaultLookAndFeel::drawPlacedImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area,
                                          juce::RectanglePlacement placement)
{
    // The finite checks come before the conversions to int below, which are undefined for NaN and
    // infinity. The limit of 4096 keeps a huge area from being turned into a picture.
    if (! image.isValid() || g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f
        || ! std::isfinite (area.getX()) || ! std::isfinite (area.getY())
        || ! std::isfinite (area.getWidth()) || ! std::isfinite (area.getHeight())
        || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f || area.getWidth() > 4096.0f || area.getHeight() > 4096.0f)
        return false;

    // Splits the position into whole pixels and a fraction: x = 10.25 becomes 10 and 0.25. floor
    // also works to the left of zero, where -0.5 becomes -1 and 0.5. Places that differ by whole
    // pixels then share a picture.
    const int ix = (int) std::floor (area.getX()), iy = (int) std::floor (area.getY());
    const auto within = area.translated ((float) -ix, (float) -iy);
    const auto source = (juce::pointer_sized_uint) image.getPixelData();

    ComposedKey key;
    key.add (3);
    key.add ((juce::uint32) (source & 0xffffffffu));
    // The address goes into the key as two halves. It is widened to 64 bits first, because
    // shifting a 32-bit value by 32 is undefined.
    key.add ((juce::uint32) ((juce::uint64) source >> 32));
    key.add (placement.getFlags());
    // The fraction belongs to the key, since it changes how the edges of the image are smoothed.
    key.add (within.getX()); key.add (within.getY()); key.add (within.getWidth()); key.add (within.getHeight());

    // Leaves a pixel to spare on every side for smoothed edges. A right edge at 20.3 gives a width
    // of 21 + 2 = 23 from -1, so the picture ends at 22.
    const juce::Rectangle<int> cover (-1, -1, (int) std::ceil (within.getRight()) + 2, (int) std::ceil (within.getBottom()) + 2);
    const auto& picture = getComposedPicture (key, cover, [&] (juce::Graphics& pg, juce::Point<int> offset)
    {
        pg.drawImage (image, within.translated ((float) -offset.x, (float) -offset.y), placement);
    }, image);
    g.drawImageAt (picture.image, ix + picture.offset.x, iy + picture.offset.y);
    return true;
}

// Cuts one square frame out of a strip and shrinks it once per style, frame and size. An invalid
// image as the result tells the caller to draw from the strip.
const juce::Image& DefaultLookAndFeel::getScaledKnobFrame (int style, int frame, const juce::Image& strip, int width, int height)
{
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const juce::Image none;
    const int sw = strip.getWidth();
    if (width <= 0 || height <= 0 || width > sw || frame < 0 || sw * (frame + 1) > strip.getHeight())
        return none;   // enlarged or out of the strip: drawn from the strip itself

    // The strip itself is not in the key, so a style index must keep standing for the same strip
    // while its frames are cached.
    const ScaledFrameKey key { style, frame, width, height };
    if (auto found = scaledKnobFrames.find (key); found != scaledKnobFrames.end())
        return found->second;

    // Limited by the number of entries, not by pixels. Emptying invalidates references returned
    // earlier, so a caller should hold only the latest.
    if (scaledKnobFrames.size() >= maxScaledKnobFrames)
        scaledKnobFrames.clear();

    juce::Image scaled (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    {
        juce::Graphics sg (scaled);
        sg.drawImage (strip, 0, 0, width, height, 0, sw * frame, sw, sw);
    }
    return scaledKnobFrames.emplace (key, std::move (scaled)).first->second;
}

// Shrinks a whole picture once per size. An invalid result, for a scale factor other than 1, an
// empty size or an enlargement, means that the caller draws from the source.
const juce::Image& DefaultLookAndFeel::getScaledImage (juce::Graphics& g, const juce::Image& source, int width, int height)
{
    static const juce::Image none;
    if (! source.isValid() || width <= 0 || height <= 0 || g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
        return none;
    // Hands back the caller's own image without an entry, so this reference is valid only as long
    // as the source is.
    if (source.getWidth() == width && source.getHeight() == height)
        return source;
    if (width > source.getWidth() || height > source.getHeight())
        return none;   // enlarged: drawn from the picture itself

    // Pictures are told apart by the address of their pixel data, so handles that share the same
    // data find the same entry.
    const auto key = std::make_tuple ((const void*) source.getPixelData(), width, height);
    if (auto found = scaledImages.find (key); found != scaledImages.end())
        return found->second.scaled;

    if (scaledImages.size() >= maxScaledImages)
        scaledImages.clear();

    juce::Image scaled (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    {
        juce::Graphics sg (scaled);
        sg.drawImage (source, 0, 0, width, height, 0, 0, source.getWidth(), source.getHeight());
    }
    // The source is stored beside its scaled copy to keep the pixel data alive; a freed address
    // could otherwise be taken by another image and match this key.
    return scaledImages.emplace (key, ScaledImage { source, std::move (scaled) }).first->second.scaled;
}

int DefaultLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    const bool horizontal = slider.getSliderStyle() == juce::Slider::LinearHorizontal;
    // Half the thickness across the slider less 2, with the diameter capped at 40: a thickness of
    // 30 gives 28 / 2 = 14, and 100 gives 20. The outer limit turns a tiny slider's negative
    // result into 0.
    return juce::jmax (0, juce::jmin (40, (horizontal ? slider.getHeight() : slider.getWidth()) - 2) / 2);
}

void DefaultLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                           juce::Slider& slider)
{
    auto* widget = widgetOf (slider);
    if (widget == nullptr)
    {
        juce::LookAndFeel_V3::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const auto look = widget->getWidgetLook();
    // The thumb's size is passed as a diameter, twice the radius that JUCE also gets from
    // getSliderThumbRadius, so the picture agrees with the travel JUCE leaves for it.
    drawSliderWidget (g, x, y, width, height, sliderPos, look.getMappedValue (slider.getValue()),
                      (float) (2 * getSliderThumbRadius (slider)), look);
}

// Paints the plate, track, range and value, thumb and marks, back to front. The thumb follows
// sliderPos, the slider's own position, while the range, value bar and ticks follow the mapped
// value.
void DefaultLookAndFeel::drawSliderWidget (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           double mappedValue, float o, const WidgetLook& look)
{
    const float n = (float) mappedValue;
    const float m = width > 20 ? 6.0f : 3.0f;
    const float rMin = look.getRangeMinimum(), rMax = look.getRangeMaximum();
    const float fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;
    const bool vertical = WidgetLook::isVerticalSliderStyle (look.styleIndex);
    const auto trackColour = darkGrey;

    // The vertical and horizontal layouts are the same with the axes exchanged.
    if (vertical)
    {
        if (look.backPlateVisible)
        {
            g.setColour (trackColour.darker (0.4f).darker (0.4f));
            // Reaches half a thumb beyond each end of the track, so the thumb still lies on the
            // plate at both extremes.
            g.fillRect (fx + fw * 0.5f - o * 0.25f, fy - o * 0.5f, o * 0.5f, fh + o);
        }

        g.setColour (trackColour);
        g.fillRoundedRectangle (fw * 0.5f - m * 0.5f, fy, m, fh, m * 0.5f);

        if (look.displayRange == 2)
        {
            // Values grow upwards while y grows downwards, hence the 1 - rMax. With a height of
            // 100 from y = 0 and a range of 0.2 to 0.8, the bar runs from 20 to 80.
            const float rangeTop = fy + (1.0f - rMax) * fh;
            const float rangeBottom = fy + fh - fh * rMin;
            g.setColour (look.rangeColour.withAlpha ((juce::uint8) 0x4c));
            // An empty or reversed range draws no bar instead of passing on a negative height.
            if (rangeBottom > rangeTop)
                g.fillRect (fw * 0.5f - m * 0.5f, rangeTop, m, rangeBottom - rangeTop);

            // The value bar lies over the range bar and starts at the range's minimum: in the same
            // example n = 0.5 covers 50 to 80. Alpha 0x99 against 0x4c makes it twice as dense.
            const float p = fy + (1.0f - n) * fh;
            const auto valueColour = look.rangeColour.withAlpha ((juce::uint8) 0x99);
            g.setColour (valueColour);
            if (rangeBottom > p)
                g.fillRect (fw * 0.5f - m * 0.5f, p, m, rangeBottom - p);
            // Short ticks on either side of the thumb keep the mapped value visible where the
            // thumb hides the bar.
            g.fillRect (fw * 0.5f - o * 0.5f - 6.0f, p, 6.0f, 2.0f);
            g.fillRect (fw * 0.5f + o * 0.5f, p, 6.0f, 2.0f);
            // Restores full alpha, which would otherwise make the thumb's picture translucent.
            g.setColour (juce::Colours::white);
        }

        if (juce::isPositiveAndBelow (look.styleIndex, sliderThumbImages.size()))
        {
            const auto& thumb = sliderThumbImages.getReference (look.styleIndex);
            const juce::Rectangle<float> place { fw * 0.5f - o * 0.5f, sliderPos - o * 0.5f, o, o };
            // The cached route is tried first; when it refuses, for example at another scale
            // factor, the thumb is drawn directly into the same place.
            if (thumb.isValid() && ! drawPlacedImage (g, thumb, place, juce::RectanglePlacement::centred))
                g.drawImage (thumb, place, juce::RectanglePlacement::centred);
        }
    }
    else
    {
        if (look.backPlateVisible)
        {
            g.setColour (trackColour.darker (0.4f).darker (0.4f));
            g.fillRect (fx - o * 0.5f, fy + fh * 0.5f - o * 0.25f, fw + o, o * 0.5f);
        }

        g.setColour (trackColour);
        g.fillRoundedRectangle (fx, fh * 0.5f - m * 0.5f, fw, m, m * 0.5f);

        if (look.displayRange == 2)
        {
            // The same range along x, not flipped, since values grow to the right: 0.2 to 0.8 of a
            // width of 100 runs from 20 to 80.
            const float rangeLeft = fx + fw * rMin;
            const float rangeRight = fx + fw - (1.0f - rMax) * fw;
            g.setColour (look.rangeColour.withAlpha ((juce::uint8) 0x4c));
            if (rangeRight > rangeLeft)
                g.fillRect (rangeLeft, fh * 0.5f - m * 0.5f, rangeRight - rangeLeft, m);

            const float p = fx + fw * n;
            const auto valueColour = look.rangeColour.withAlpha ((juce::uint8) 0x99);
            g.setColour (valueColour);
            if (p > rangeLeft)
                g.fillRect (rangeLeft, fh * 0.5f - m * 0.5f, p - rangeLeft, m);
            // The ticks stand above and below the thumb here.
            g.fillRect (p, fy + fh * 0.5f - o * 0.5f - 6.0f, 2.0f, 6.0f);
            g.fillRect (p, fy + fh * 0.5f + o * 0.5f, 2.0f, 6.0f);
            g.setColour (juce::Colours::white);
        }

        if (juce::isPositiveAndBelow (look.styleIndex, sliderThumbImages.size()))
        {
            const auto& thumb = sliderThumbImages.getReference (look.styleIndex);
            const juce::Rectangle<float> place { sliderPos - o * 0.5f, fh * 0.5f - o * 0.5f, o, o };
            if (thumb.isValid() && ! drawPlacedImage (g, thumb, place, juce::RectanglePlacement::centred))
                g.drawImage (thumb, place, juce::RectanglePlacement::centred);
        }
    }

    drawWidgetStatusMarks (g, look);
}

void DefaultLookAndFeel::drawImageButton (juce::Graphics& g, juce::Image* image, int imageX, int imageY, int imageW, int imageH,
                                          const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton& button)
{
    auto* widget = widgetOf (button);
    // Stays at its defaults for a button without a widget parent; the uses below are all guarded
    // by the widget test.
    WidgetLook look;
    if (widget != nullptr)
        look = widget->getWidgetLook();

    if (widget != nullptr && look.backPlate != WidgetLook::none && look.backPlateVisible)
    {
        const juce::Image* plate = nullptr;
        // Indices 0 to 5 choose a plate from the array, and the textured square has its own image.
        // For other values plate stays null and nothing is drawn behind the button.
        if (look.backPlate >= 0 && look.backPlate <= 5 && look.backPlate < backPlateImages.size())
            plate = &backPlateImages.getReference (look.backPlate);
        else if (look.backPlate == WidgetLook::texturedSquare)
            plate = &extraBackPlateImage;

        if (plate != nullptr && plate->isValid())
        {
            const auto& scaled = getScaledImage (g, *plate, imageW, imageH);
            if (scaled.isValid())
                g.drawImageAt (scaled, imageX, imageY);
            else
                g.drawImage (*plate, juce::Rectangle<int> (imageX, imageY, imageW, imageH).toFloat(), juce::RectanglePlacement::stretchToFit);
        }
    }

    if (image != nullptr && image->isValid())
    {
        // Drawn at the size it was scaled to, the picture is only copied.
        auto scaled = getScaledImage (g, *image, imageW, imageH);
        // The base method takes a non-const pointer, so scaled is a local handle and not a
        // reference into the cache. The handle also keeps the picture alive throughout the call.
        // The original image is passed when it would have to be enlarged or the display is scaled.
        juce::LookAndFeel_V2::drawImageButton (g, scaled.isValid() ? &scaled : image, imageX, imageY, imageW, imageH,
                                               overlayColour, imageOpacity, button);
    }

    if (widget != nullptr)
        drawWidgetStatusMarks (g, look);
}

// Handles only the backgrounds made from shapes. The picture plates are drawn by drawKnob and
// drawImageButton together with their controls.
void DefaultLookAndFeel::drawWidgetFrame (juce::Graphics& g, const WidgetLook& widget)
{
    if (! widget.backPlateVisible)
        return;

    const float w = (float) widget.width, h = (float) widget.height;

    switch (widget.backPlate)
    {
        case WidgetLook::roundedPlate:
        {
            // Inset by 2, so that the outline's 2 pixels fit inside the widget. The limits keep a
            // widget smaller than 4 from giving a negative size.
            const juce::Rectangle<float> plate (2.0f, 2.0f, juce::jmax (w - 4.0f, 0.0f), juce::jmax (h - 4.0f, 0.0f));
            g.setColour (darkGrey.darker (0.4f));
            g.fillRoundedRectangle (plate, 4.0f);
            g.setColour (grey);
            g.drawRoundedRectangle (plate, 4.0f, 2.0f);
            break;
        }
        case WidgetLook::tapeAcross:
        case WidgetLook::tapeDown:
        {
            const bool across = widget.backPlate == WidgetLook::tapeAcross;
            // Works on a copy, since the stored edge is shared by all widgets with this kind of
            // tape.
            juce::Path band (tapeEdgePaths[across ? 0 : 2]);
            // Moves the opposite edge out by the widget's size and joins it on. For tape across a
            // width of 80, the left edge goes down near x = 0, and the right one comes back up
            // near x = 80.
            continueWith (band, tapeEdgePaths[across ? 1 : 3], across ? w : 0.0f, across ? 0.0f : h);
            band.closeSubPath();
            g.setColour (widget.tapeColour);
            g.fillPath (band);
            break;
        }
        case WidgetLook::outlinedBox:
        {
            // drawRoundedRectangle strokes along the middle of its line, so the box is inset by
            // half the thickness: a thickness of 4 gives an inset of 2 and an outline from 0 to 4.
            // The halving is in whole pixels, so 3 gives 1.
            const int t = widget.outlineThickness / 2;
            const juce::Rectangle<float> box ((float) t, (float) t, w - 2.0f * (float) t, h - 2.0f * (float) t);
            if (widget.outlineRoundness > 0)
            {
                g.setColour (widget.backgroundColour);
                g.fillRoundedRectangle (box, (float) widget.outlineRoundness);
                g.setColour (widget.outlineColour);
                g.drawRoundedRectangle (box, (float) widget.outlineRoundness, (float) widget.outlineThickness);
            }
            else
            {
                g.setColour (widget.backgroundColour);
                g.fillRect (box);
                g.setColour (widget.outlineColour);
                g.drawRect (box, (float) widget.outlineThickness);
            }
            break;
        }
        default:
            break;
    }
}

juce::Colour DefaultLookAndFeel::groupMarkColour (const juce::String& groupName)
{
    // The colour depends on the name's last character only, so that a group keeps its
    // colour from run to run; a generator of its own leaves everybody else's alone.
    const auto last = (juce::uint32) groupName.getLastCharacter();
    // The seed comes from one character, so "Bass 1" and "Lead 1" get the same colour.
    juce::Random generator ((juce::int64) (last ^ 2u));
    // The three draws are separate statements to fix their order. As arguments of one call their
    // order would be unspecified, and the colour could differ between compilers.
    const auto blue = (juce::uint8) (generator.nextInt() & 0xff);
    const auto green = (juce::uint8) (generator.nextInt() & 0xff);
    const auto red = (juce::uint8) (generator.nextInt() & 0xff);
    return juce::Colour (red, green, blue);
}

// Draws the small marks over a finished control: one square for the group or else the radio group,
// and below it the padlock. Each shows in panel edit mode, or outside it when its own option is
// on.
void DefaultLookAndFeel::drawWidgetStatusMarks (juce::Graphics& g, const WidgetLook& widget)
{
    const auto& settingsNow = getSettings();
    const bool editMode = settingsNow.isPanelEditMode();
    // Puts the square just left of the widget's image when there is room: an offset of 20 gives x
    // = 8, and an offset of 5 is held at 0.
    const int x0 = juce::jmax (widget.imageOffset.x - 12, 0), y0 = juce::jmax (widget.imageOffset.y, 0);

    // A group name takes precedence. The radio number uses the same square, so it appears only
    // when no group mark is drawn.
    if (widget.groupName.isNotEmpty() && (editMode || settingsNow.getBoolOption (OptionKeys::alwaysShowWidgetGroup)))
    {
        juce::Colour square, letter = juce::Colours::white;
        if (widget.groupName == "A")
        {
            square = juce::Colours::white;
            letter = juce::Colours::black;
        }
        else if (widget.groupName == "B")  square = juce::Colour (0xffff0000);
        else if (widget.groupName == "C")  square = juce::Colour (0xff008000);
        else if (widget.groupName == "D")  square = juce::Colour (0xff0000ff);
        else                               square = groupMarkColour (widget.groupName);

        g.setColour (square);
        g.fillRect (x0, y0, 12, 12);
        g.setColour (letter);
        g.setFont (10.0f);
        g.drawFittedText (widget.groupName, x0 + 1, y0 + 1, 10, 10, juce::Justification::horizontallyCentred, 1);
    }
    else if (widget.radioGroup >= 1 && widget.inRackspace
             && (editMode || settingsNow.getBoolOption (OptionKeys::alwaysShowRadioGroup)))
    {
        const juce::String number (widget.radioGroup);
        g.setColour (juce::Colours::black);
        g.fillRect (x0, y0, 12, 12);
        g.setColour (juce::Colour (0xfff5deb3));
        // The text area is as wide as the number itself, rounded up, so a long number is not cut
        // at the edge of the 12-pixel square.
        g.drawText (number, x0 + 1, y0 + 1, (int) std::ceil (g.getCurrentFont().getStringWidthFloat (number)), 10,
                    juce::Justification::left, false);
    }

    // The option that leaves out labels applies in edit mode as well, because it is tested
    // separately from the edit mode condition.
    const bool lockShows = widget.canShowLock() && widget.ignoresMouse && widget.inRackspace
                           && (editMode || settingsNow.getBoolOption (OptionKeys::alwaysShowLockedWidgets))
                           && ! (widget.isLabel() && settingsNow.getBoolOption (OptionKeys::excludeLabelWidgetsFromLockIndication));
    // Starts 13 below the top of the square, which is 12 high, so both marks can be seen together.
    if (lockShows && padlockImage.isValid())
        g.drawImageWithin (padlockImage, x0 + 1, y0 + 13, 18, 18,
                           juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop);
}

void DefaultLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&,
                                             const juce::String& filename, juce::Image* icon,
                                             const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                                             bool isDirectory, bool isItemSelected, int, juce::DirectoryContentsDisplayComponent& dcc)
{
    // The list is asked for its colours first, so colours set on that one list take effect. A
    // display that is not a Component falls back to this look and feel.
    auto* list = dynamic_cast<juce::Component*> (&dcc);
    auto colourOf = [&] (int id) { return list != nullptr ? list->findColour (id) : findColour (id); };

    if (isItemSelected)
        g.fillAll (colourOf (juce::DirectoryContentsDisplayComponent::highlightColourId));

    const int x = 32;
    // Opaque black here only sets a full alpha for the icon; the text colour is chosen afterwards.
    g.setColour (juce::Colours::black);
    const auto iconArea = juce::Rectangle<float> (2.0f, 2.0f, (float) x - 4.0f, (float) height - 4.0f);
    const auto placement = juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize;

    // The file's own icon is preferred, then the default folder or document drawing, and with
    // neither the space stays empty. onlyReduceInSize keeps small icons at their own size.
    if (icon != nullptr && icon->isValid())
        g.drawImageWithin (*icon, 2, 2, x - 4, height - 4, placement, false);
    else if (auto* d = isDirectory ? getDefaultFolderImage() : getDefaultDocumentFileImage())
        d->drawWithin (g, iconArea, placement, 1.0f);

    const auto text = colourOf (isItemSelected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                               : juce::DirectoryContentsDisplayComponent::textColourId);
    g.setColour (text);
    g.setFont ((float) height * 0.7f);

    // Only wide rows for files have size and date columns. At a width of 500 the name runs from 32
    // to 350, the size from 350 to 392 and the date from 400 to 492.
    if (width > 450 && ! isDirectory)
    {
        const auto sizeX = juce::roundToInt ((float) width * 0.7f);
        const auto dateX = juce::roundToInt ((float) width * 0.8f);

        g.drawFittedText (filename, x, 0, sizeX - x, height, juce::Justification::centredLeft, 1);

        g.setFont ((float) height * 0.5f);
        g.setColour (text.withMultipliedAlpha (0.75f));
        g.drawFittedText (fileSizeDescription, sizeX, 0, dateX - sizeX - 8, height, juce::Justification::centredRight, 1);
        g.drawFittedText (fileTimeDescription, dateX, 0, width - 8 - dateX, height, juce::Justification::centredRight, 1);
    }
    else
    {
        // Folders and narrow rows give the name the full width after the icon.
        g.drawFittedText (filename, x, 0, width - x, height, juce::Justification::centredLeft, 1);
    }
}
