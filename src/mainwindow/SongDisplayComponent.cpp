/*
 * Draws the setlist view and steers the setlist collection from it. Bus messages lead to
 * showCurrentSong(), which looks up the current song under the collection's ModelLock and hands it
 * to showSong() for the name, part grid and neighbours, then refreshes the transpose label. Clicks
 * go the other way: the next and previous buttons call selectSong() on the current setlist and
 * leave the redraw to those messages. rebuildPartButtons() must be followed by showCurrentSong()
 * and a layout, since new buttons hold placeholder names and have no bounds.
 */
#include "mainwindow/SongDisplayComponent.h"

#include "base/KorvaneNotificationSystem.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "engine/EngineContext.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"
#include "ui/DrawingHelpers.h"
#include "ui/VantorLookAndFeel.h"

SongDisplayComponent::SongDisplayComponent (EngineContext& engineContext, KorvaneNotificationSystem* globalsBus,
                                            std::function<void()> findSong)
    : context (engineContext), bus (globalsBus), findSongCommand (std::move (findSong))
{
    setName ("setlistView");

    // With any other look and feel the image stays invalid and paint() skips the tiling.
    if (auto* lf = dynamic_cast<VantorLookAndFeel*> (&getLookAndFeel()))
        backgroundImage = lf->getBackgroundImage();

    lblSongName.setFont (juce::Font (36.0f, juce::Font::bold));
    lblSongName.setJustificationType (juce::Justification::centred);
    lblSongName.setColour (juce::Label::textColourId, juce::Colour (0xffff8d3c));
    lblSongName.onMouseUp = [this] (const juce::MouseEvent&)
    {
        // Calling an empty std::function would throw, so a view built without a command ignores
        // the click.
        if (findSongCommand != nullptr)
            findSongCommand();
    };
    addAndMakeVisible (lblSongName);

    addAndMakeVisible (pnlParts);
    // The panel only supplies the rectangle from which resized() places the rows. The rows are
    // children of this view, not of the panel.
    pnlParts.setInterceptsMouseClicks (false, false);

    for (auto* b : { &btnNextSong, &btnPrevSong })
    {
        b->setButtonText ("---");
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff000000));
        b->addListener (this);
        addAndMakeVisible (b);
    }
    btnNextSong.setTooltip ("Go to next song");
    btnPrevSong.setTooltip ("Go to previous song");

    lblPrev.setTooltip ("Displays the name of the previous song in the current setlist");
    lblNext.setTooltip ("Displays the name of the next song in the current setlist");
    for (auto* l : { &lblPrev, &lblNext })
    {
        l->setFont (juce::Font (12.0f, juce::Font::plain));
        l->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (l);
    }

    lblSongTranspose.setTooltip ("Indicates song transpose offset");
    lblSongTranspose.setFont (juce::Font (36.0f, juce::Font::bold));
    lblSongTranspose.setJustificationType (juce::Justification::centredRight);
    // Added hidden; updateTransposeLabel() shows it once there is a non-zero transpose.
    addChildComponent (lblSongTranspose);

    // These two keep fixed bounds at the left edge, so resized() leaves them out.
    btnPrevSong.setBounds (8, 32, 160, 48);
    lblPrev.setBounds (8, 8, 160, 16);

    rebuildPartButtons();
    showCurrentSong();
    setSize (600, 400);

    // Without a bus the view still shows the song found above but does not follow later changes.
    if (bus != nullptr)
    {
        namespace M = NotificationNames;
        bus->subscribe (M::globalTransposeChanged, this, [this] { updateTransposeLabel(); });
        for (auto* name : { M::setlistChanged, M::songChanged, M::songOrPartSwitched })
            bus->subscribe (name, this, [this] { showCurrentSong(); });
        bus->subscribe (M::rebuildSongPartPanels, this, [this]
        {
            rebuildPartButtons();
            showCurrentSong();
            // The view's own size has not changed, so JUCE would not call this by itself and the
            // new buttons would stay at zero size.
            resized();
            repaint();
            if (onLayoutChanged != nullptr)
                onLayoutChanged();
        });
    }
}

SongDisplayComponent::~SongDisplayComponent()
{
    // The subscribed lambdas capture this, so they must be gone before the object is.
    if (bus != nullptr)
        bus->unsubscribeAll (this);

    btnNextSong.removeListener (this);
    btnPrevSong.removeListener (this);
}

void SongDisplayComponent::rebuildPartButtons()
{
    partButtons.clear();
    partRows.clear();

    const int perRow = context.getIntOption (OptionKeys::songPartsPerRow);
    partsPerRow = perRow >= 3 && perRow <= 8 ? perRow : 5;

    int rows = context.getIntOption (OptionKeys::songPartRows);
    if (rows < 0 || rows > 3)
        rows = 1;

    for (int r = 0; r < rows; ++r)
    {
        auto* row = partRows.add (new juce::Component());

        for (int c = 0; c < partsPerRow; ++c)
        {
            // Numbering runs along each row: with 5 per row, row 1 and column 2 give index 7.
            // Swapping rows for the inverted layout leaves partButtons in this order, so index and
            // part still match.
            const int index = r * partsPerRow + c;
            auto* button = partButtons.add (new SongPartDisplayComponent (context));
            button->setPart (index, "PART " + juce::String (index));
            row->addAndMakeVisible (button);
        }

        addAndMakeVisible (row);
    }

    // Inverted, the row holding the first parts is laid out last, at the bottom.
    if (context.getBoolOption (OptionKeys::songPartsInverted))
        for (int i = 0, j = partRows.size() - 1; i < j; ++i, --j)
            partRows.swap (i, j);
}

void SongDisplayComponent::setButtonText (juce::Button& button, const juce::String& name)
{
    const auto text = name.isEmpty() ? juce::String ("---") : name;
    if (button.getButtonText() != text)
        button.setButtonText (text);
}

void SongDisplayComponent::showCurrentSong()
{
    auto* c = SetlistCollection::of (context);
    Song* current = nullptr;

    if (c != nullptr)
    {
        const SetlistCollection::ModelLock lock (*c);
        if (auto* setlist = c->getCurrentSetlist())
            current = setlist->getCurrentSong();
    }

    // With no collection, setlist or song this is null, and showSong() blanks the view.
    showSong (current);
    // showSong() does not touch the transpose label, so a direct caller of it has to do this too.
    updateTransposeLabel();
}

void SongDisplayComponent::showSong (Song* songToShow)
{
    song = songToShow;

    if (song == nullptr)
    {
        lblSongName.setText ("---", juce::dontSendNotification);
        setButtonText (btnNextSong, {});
        setButtonText (btnPrevSong, {});
        // Index -1 also makes the button ignore clicks.
        for (auto* b : partButtons)
            b->setPart (-1, {});
        highlightPart (-1);
        return;
    }

    lblSongName.setText (song->getName(), juce::dontSendNotification);

    // The loop runs over buttons, not parts. In a grid of 5 buttons, a song with 3 parts leaves
    // two blank, and a song with 7 shows only its first five.
    for (int i = 0; i < partButtons.size(); ++i)
    {
        if (auto* part = song->getPart (i))
            partButtons[i]->setPart (i, part->getName());
        else
            partButtons[i]->setPart (-1, {});
    }

    highlightPart (song->getCurrentPartIndex());

    // Both stay empty without a current setlist, which setButtonText() turns into "---". The
    // setlist is asked without reference to songToShow.
    juce::String next, previous;
    if (auto* c = SetlistCollection::of (context))
    {
        const SetlistCollection::ModelLock lock (*c);
        if (auto* setlist = c->getCurrentSetlist())
        {
            next = setlist->getNextSongName();
            previous = setlist->getPreviousSongName();
        }
    }

    setButtonText (btnNextSong, next);
    setButtonText (btnPrevSong, previous);
}

void SongDisplayComponent::highlightPart (int index)
{
    // An index of -1 or past the last button darkens the whole grid.
    const bool inGrid = juce::isPositiveAndBelow (index, partButtons.size());

    for (int i = 0; i < partButtons.size(); ++i)
        partButtons[i]->setSelected (inGrid && i == index);
}

void SongDisplayComponent::updateTransposeLabel()
{
    if (! context.isSetlistMode())
        return;

    auto* c = SetlistCollection::of (context);
    if (c == nullptr)
        return;

    int t = 0;
    {
        const SetlistCollection::ModelLock lock (*c);
        auto* setlist = c->getCurrentSetlist();
        auto* current = setlist != nullptr ? setlist->getCurrentSong() : nullptr;
        if (current == nullptr)
            return;
        t = current->transpose;
    }

    // A transpose of 3 reads "+3" in green and -2 reads "-2" in red, its sign coming from the
    // number itself.
    lblSongTranspose.setVisible (t != 0);
    lblSongTranspose.setText (t > 0 ? "+" + juce::String (t) : juce::String (t), juce::dontSendNotification);
    lblSongTranspose.setColour (juce::Label::textColourId, juce::Colour (t > 0 ? 0xff008000 : 0xffff0000));
}

int SongDisplayComponent::getNeededHeight() const
{
    // An empty grid still reserves one row. The 88 and 64 are the top and height of pnlParts in
    // resized() and must change with them: 1 row needs 160, 3 rows need 88 + 192 + 4 + 8 = 292.
    const int rows = juce::jmax (1, partRows.size());
    return 88 + rows * 64 + (rows - 1) * rowGap + 8;
}

void SongDisplayComponent::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
    {
        g.setTiledImageFill (backgroundImage, 0, 0, 1.0f);
        g.fillAll();
    }

    // Painted by the parent, the boxes lie behind the labels and follow their current bounds.
    for (auto* l : { (juce::Component*) &lblSongName, (juce::Component*) &lblPrev, (juce::Component*) &lblNext })
        drawRoundedBoxWithShadow (g, l->getX(), l->getY(), l->getWidth(), l->getHeight(), 4);
}

void SongDisplayComponent::resized()
{
    const int w = getWidth();
    lblSongName.setBounds (w / 2 - (w - 353) / 2, 8, w - 353, 72);
    pnlParts.setBounds (8, 88, w - 16, 64);
    btnNextSong.setBounds (w - 169, 32, 160, 48);
    lblNext.setBounds (w - 169, 8, 160, 16);
    // This overlaps the right end of the song name box and shows above it because it was added
    // later.
    lblSongTranspose.setBounds (w - 248, 43, 75, 32);

    auto rowBounds = pnlParts.getBounds();
    for (auto* row : partRows)
    {
        row->setBounds (rowBounds);
        // Each row starts 66 below the one before: 64 of height plus the gap.
        rowBounds.setY (rowBounds.getBottom() + rowGap);
    }

    const int perRow = juce::jmax (1, partsPerRow);
    // Kept fractional so that rounding does not add up across a row. For a view 600 wide with 8
    // per row, the panel is 584 and a button 71.25, so column 7 starts at 512; whole widths of 71
    // would put it at 511.
    const double width = (pnlParts.getWidth() - (perRow - 1) * 2) / (double) perRow;

    for (int i = 0; i < partButtons.size(); ++i)
    {
        const int column = i % perRow;
        partButtons[i]->setBounds ((int) ((width + 2) * column), 0, (int) width, pnlParts.getHeight());
    }
}

void SongDisplayComponent::buttonClicked (juce::Button* button)
{
    auto* c = SetlistCollection::of (context);
    if (c == nullptr)
        return;

    // Held to the end, so the index, the song count and the selection all fall under one lock.
    const SetlistCollection::ModelLock lock (*c);
    auto* setlist = c->getCurrentSetlist();
    if (setlist == nullptr)
        return;

    const int current = setlist->getCurrentSongIndex();

    if (button == &btnNextSong)
    {
        // There is no wrap-around: with 3 songs, index 1 moves to 2, and at index 2 the click does
        // nothing.
        if (setlist->getNumSongs() >= 2 && current < setlist->getNumSongs() - 1)
            setlist->selectSong (current + 1, 0);
    }
    else if (button == &btnPrevSong)
    {
        if (current > 0 && setlist->getSong (current - 1) != nullptr)
            setlist->selectSong (current - 1, 0);
    }
}
