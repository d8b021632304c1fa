#pragma once

#include <juce_core/juce_core.h>
#include <functional>

/*
    Picking a panel template file (".kvpanel") in the user's Panels folder and handing it
    to the panel view's reader or writer. The Panels folder is "Korvane/Panels" in the
    user's documents folder; unlike the other user folders it does not follow the option
    "DefaultDocumentsFolder", so panel templates stay where earlier versions kept them.

    The choosers go through FileChooserService (a test handler or KV_FILE_CHOOSER_ANSWER
    answers them).

    Threads: message thread.
*/

/** The Panels folder with a trailing separator, created when missing. */
juce::String getPanelsFolder();

/** "*.kvpanel". */
juce::String getPanelFilePattern();

/** Lets the user pick an existing panel file and calls the loader with it; a failure the
    loader reports shows the warning "File open error" (without blocking). While the
    chooser is up, files dragged onto the main window are ignored. */
void loadPanelFileWithChooser (const juce::String& title, std::function<juce::Result (const juce::File&)> loader);

/** Lets the user pick a panel file to write (asking before overwriting) and calls the
    saver with it; the saver reports its own failures. */
void savePanelFileWithChooser (const juce::String& title, std::function<void (const juce::File&)> saver);
