/*
 * Turns clicks on a strip of four buttons into edits of the track list. The handlers set up in the
 * constructor follow one order: change the list, call noteEdited, then let the list box update its
 * rows. A declined removal, or a file choice that leaves the track count as it was, skips
 * noteEdited but still updates the box. The list and the box are held by reference, so both must
 * outlive this component.
 */
#include "internalplugins/streamingplayer/editor/ComponentTrackListHeader.h"

#include "internalplugins/streamingplayer/StreamingTrackList.h"
#include "internalplugins/streamingplayer/editor/StreamingButtonLookAndFeel.h"
#include "internalplugins/streamingplayer/editor/StreamingIcons.h"
#include "base/FileChooserService.h"
#include "ui/MessageBoxes.h"

/** The sort button: bars with an arrow up (ascending, on) or down (descending, off). */
class ComponentTrackListHeader::SortLook : public juce::LookAndFeel_V4
{
public:
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& b, bool highlighted, bool) override
    {
        if (highlighted)
            g.fillAll (juce::Colour (0xff4e4e4e));

        auto icon = StreamingIcons::forButton ("TLSort", false);

        // The flip maps y to 20 - y, so a point at 4 lands on 16 and the arrow changes direction.
        if (b.getToggleState())
            icon.applyTransform (juce::AffineTransform::verticalFlip (20.0f));

        g.setColour (juce::Colour (0xffffb420));
        StreamingIcons::fill (g, icon, b.getLocalBounds().toFloat().reduced (4.0f));
    }
};

ComponentTrackListHeader::ComponentTrackListHeader (StreamingTrackList& list, juce::ListBox& box) : trackList (list), listBox (box)
{
    smallLook = std::make_unique<StreamingButtonLookAndFeel> (StreamingButtonLookAndFeel::Style::small);
    sortLook = std::make_unique<SortLook>();

    StreamingButtonLookAndFeel::addButtons (*this, *smallLook, {
        { &removeAllButton, "TLDelete", nullptr, "Remove all tracks" },
        { &addFilesButton, "TLLoad", nullptr, "Add new audio files to player" },
        { &shuffleButton, "TLRAndom", nullptr, "Shuffle track list" },
    });

    sortButton.setTooltip ("Sort by name");
    sortButton.setLookAndFeel (sortLook.get());
    sortButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (sortButton);

    sortButton.onClick = [this]
    {
        // A ToggleButton flips its state before onClick runs, so the first click, from off,
        // already reads on and passes 1.
        trackList.sortTracks (0, sortButton.getToggleState() ? 1 : 0);
        trackList.noteEdited();
        listBox.updateContent();
    };
    shuffleButton.onClick = [this]
    {
        trackList.sortTracks (2, 1);
        trackList.noteEdited();
        listBox.updateContent();
    };
    removeAllButton.onClick = [this]
    {
        if (trackList.getNumTracks() == 0)
            return;

        if (showOkCancelBox ("Are you sure you want to remove all tracks ? ", "Remove all tracks", "OK", "Cancel", false))
        {
            trackList.clear();
            trackList.noteEdited();
        }

        listBox.updateContent();
    };
    addFilesButton.onClick = [this] { chooseAndAddFiles(); };
}

ComponentTrackListHeader::~ComponentTrackListHeader()
{
    // The looks are declared after the buttons and so are destroyed before them; each button must
    // let go of its look first.
    for (auto* c : getChildren())
        c->setLookAndFeel (nullptr);
}

void ComponentTrackListHeader::resized()
{
    const int w = getWidth();
    // Placed from the right edge: at a width of 200 the buttons start at 165, 130, 95 and 60.
    removeAllButton.setBounds (w - 35, 0, 35, 30);
    sortButton.setBounds (w - 70, 0, 35, 30);
    shuffleButton.setBounds (w - 105, 0, 35, 30);
    addFilesButton.setBounds (w - 140, 0, 35, 30);
}

void ComponentTrackListHeader::chooseAndAddFiles()
{
    const auto wildcard = trackList.getFormats().getWildcardForAllFormats();
    FileChooserService::Request request;
    request.mode = FileChooserService::Mode::openFiles;
    request.title = "Select audio file";
    request.patterns = wildcard.trim().isEmpty() ? juce::String ("*") : wildcard;

    // The count, not the number of chosen files, decides whether the list was edited.
    const int before = trackList.getNumTracks();

    for (auto& file : FileChooserService::chooseMultiple (request))
        trackList.addTrack (file.getFullPathName());

    if (trackList.getNumTracks() != before)
        trackList.noteEdited();

    listBox.updateContent();
}
