#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SetlistTreeView;
class Song;
class SongPart;

/**
    The rows of the setlist tree. Both refer to the current setlist by song index (and
    part index) only and look the song and part up each time they paint or react, so a
    row whose song or part has gone paints nothing and does nothing.
*/
class BaseSetlistTreeItem : public juce::TreeViewItem
{
public:
    BaseSetlistTreeItem (SetlistTreeView& treeView, int song) : view (treeView), songIndex (song) {}

    SetlistTreeView& view;   // the tree that made the row (and owns it)
    const int songIndex;

    bool mightContainSubItems() override   { return true; }
    bool canBeSelected() const override    { return true; }
    int getItemWidth() const override      { return -1; }
    void itemClicked (const juce::MouseEvent&) override;

    /** The song of this row in the current setlist, or null. */
    Song* getSong() const;
};

/** A song row: its program-change number (and bank), its name, the current song marked. */
class SongTreeViewItem : public BaseSetlistTreeItem
{
public:
    SongTreeViewItem (SetlistTreeView& treeView, int song, int numberWidth, int bankWidth)
        : BaseSetlistTreeItem (treeView, song), numberColumnWidth (numberWidth), bankColumnWidth (bankWidth) {}

    const int numberColumnWidth, bankColumnWidth;

    int getItemHeight() const override;
    void paintItem (juce::Graphics&, int width, int height) override;
    void itemDoubleClicked (const juce::MouseEvent&) override;
    void itemSelectionChanged (bool isNowSelected) override;
    juce::var getDragSourceDescription() override   { return "SONG"; }
};

/** A song part row: its program-change number (and bank) and name, the current part marked. */
class SongPartTreeViewItem : public BaseSetlistTreeItem
{
public:
    SongPartTreeViewItem (SetlistTreeView& treeView, int song, int part, int program, int bank, int numberWidth, int bankWidth)
        : BaseSetlistTreeItem (treeView, song), partIndex (part), programNumber (program), bankNumber (bank),
          numberColumnWidth (numberWidth), bankColumnWidth (bankWidth) {}

    const int partIndex, programNumber, bankNumber;
    const int numberColumnWidth, bankColumnWidth;

    SongPart* getPart() const;

    int getItemHeight() const override;
    void paintItem (juce::Graphics&, int width, int height) override;
    void itemDoubleClicked (const juce::MouseEvent&) override;
    void itemSelectionChanged (bool isNowSelected) override;
    juce::var getDragSourceDescription() override   { return "SONGPART"; }
};
