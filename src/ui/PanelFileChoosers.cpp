/*
 * Both choosers start in the Panels folder and show the wait cursor while the caller's function
 * works on the picked file. Loading also gives the keyboard focus back and reports a failed result
 * in a warning box.
 */
#include "ui/PanelFileChoosers.h"

#include "ui/MessageBoxes.h"

#include "base/FileChooserService.h"

#include <juce_gui_basics/juce_gui_basics.h>

juce::String getPanelsFolder()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                            .getChildFile ("Korvane").getChildFile ("Panels");

    if (! folder.isDirectory())
        folder.createDirectory();

    // The full path name has no trailing separator, so one is added to let a file name be appended
    // directly.
    return folder.getFullPathName() + juce::File::getSeparatorString();
}

juce::String getPanelFilePattern()
{
    return "*.kvpanel";
}

void loadPanelFileWithChooser (const juce::String& title, std::function<juce::Result (const juce::File&)> loader)
{
    const FileChooserService::Request request { FileChooserService::Mode::openFile, title,
                                                juce::File (getPanelsFolder()), getPanelFilePattern(), true, true };

    // The safe pointer turns null if the focused component is deleted while the chooser is up.
    juce::Component::SafePointer<juce::Component> focused (juce::Component::getCurrentlyFocusedComponent());
    const auto file = FileChooserService::choose (request);

    // Done before the check for a cancelled choice, so cancelling restores the focus too.
    if (auto* previous = focused.getComponent())
        previous->grabKeyboardFocus();

    if (file == juce::File() || ! loader)
        return;

    juce::MouseCursor::showWaitCursor();
    const auto result = loader (file);
    juce::MouseCursor::hideWaitCursor();

    if (result.failed())
    {
        // The path goes on a line of its own, followed by a blank line and the loader's message.
        const auto message = juce::String ("There was an error while trying to load the file: FLNM")
                                 .replace ("FLNM", "\n" + file.getFullPathName())
                           + "\n\n" + result.getErrorMessage();
        showWarningBox ("File open error", message, true);
    }
}

void savePanelFileWithChooser (const juce::String& title, std::function<void (const juce::File&)> saver)
{
    const FileChooserService::Request request { FileChooserService::Mode::saveFile, title,
                                                juce::File (getPanelsFolder()), getPanelFilePattern(), true, false };

    const auto file = FileChooserService::choose (request);

    if (file == juce::File() || ! saver)
        return;

    juce::MouseCursor::showWaitCursor();
    saver (file);
    juce::MouseCursor::hideWaitCursor();
}
