#include "options/OptionsLocations.h"

#include "base/AppProperties.h"
#include "base/UserFolders.h"
#include "options/OptionsPageLook.h"

OptionsLocations::OptionsLocations()
    : heading ("heading", "Locations")
{
    OptionsPageLook::styleHeading (heading);
    addAndMakeVisible (heading);

    auto& store = getAppProperties();

    struct RowText
    {
        juce::String folder, title, defaultFolder, warning, tooltip;
    };

    const RowText texts[]
    {
        { store.getDefaultDocumentsFolder(), "Content:", getDefaultUserDataFolder(),
          "Changing the location may make certain features such as favorites, preset and ChordPro files unavailable until you relocate those files to the new location",
          "Folder where your presets, favorites, rigs, scripts, etc. are stored" },
        { store.getChordFolder(), "ChordPro:", getDefaultChordFolder(),
          "Changing the location will make ChordPro files unavailable until you relocate those files to the new location",
          "Folder where your ChordPro song files are stored" },
        { store.getCachedAudioFolder(), "Audio Cache:", getDefaultCachedAudioFolder(),
          "Changing the location will cause the streaming audio file player to recreate cached audio files in the new location. After changing the location you can delete the files in the old location to save space.",
          "Folder where your cached audio files are stored" },
    };

    for (auto& t : texts)
    {
        auto* row = rows.add (new DefaultLocationSelector());
        row->setFolder (t.folder);
        row->setTitle (t.title);
        row->setDefaultFolderAndWarning (t.defaultFolder, t.warning);
        row->setTitleTooltip (t.tooltip);
        addAndMakeVisible (row);
    }

    setSize (OptionsPageLook::pageWidth, OptionsPageLook::pageHeight);
}

OptionsLocations::~OptionsLocations()
{
    auto& store = getAppProperties();
    store.setDefaultDocumentsFolder (rows[contentRow]->getFolder());
    store.setChordFolder (rows[chordProRow]->getFolder());
    store.setCachedAudioFolder (rows[audioCacheRow]->getFolder());
}

void OptionsLocations::paint (juce::Graphics& g)
{
    OptionsPageLook::drawHeading (g, heading, 84, getWidth());
}

void OptionsLocations::resized()
{
    heading.setBounds (16, 12, 200, 24);

    for (int i = 0; i < rows.size(); ++i)
        rows[i]->setBounds (24, 52 + i * 56, 624, 48);
}
