#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvtest
{

/** True when the run asks for screenshots (KV_SCREENSHOTS=1 in the environment). */
bool screenshotsWanted();

/** The folder screenshots of windows and panels go to: screenshots/ in the build tree
    (made on first use) when the run asks for them; they are for people to look at, and
    are never committed. Otherwise a folder of the test process's temporary home (removed
    when it ends), for the pictures a test takes to look at itself. */
juce::File getScreenshotFolder();

/** The picture of the component (and its children) at its current size, drawn off
    screen: what saveScreenshot writes. Message thread. */
juce::Image snapshotOf (juce::Component& component, float scale = 1.0f);

/** True when the area of the image (all of it when empty) holds more than one colour:
    something is drawn there. */
bool showsDetail (const juce::Image& image, juce::Rectangle<int> area = {});

/** True when the two pictures differ in size or in any pixel. */
bool picturesDiffer (const juce::Image& a, const juce::Image& b);

/** Renders the component (and its children) off screen at its current size and writes
    it as screenshots/<name>.png, replacing an older one. Returns the file written, or a
    non-existent file when the component is empty or the file could not be written.
    When the run does not ask for screenshots the picture is drawn but not encoded: an
    empty file in the temporary folder stands for it.
    Message thread. Windows embedded by other processes are not in the picture: take those
    with ImageMagick's `import -window root`. */
juce::File saveScreenshot (juce::Component& component, const juce::String& name, float scale = 1.0f);

/** Writes what the screen shows where the component is (it must be on the desktop) as
    screenshots/<name>.png, with ImageMagick's `import -window root`: unlike a component
    snapshot this holds windows embedded by other processes (a web page, a plug-in's
    editor). Returns the file written, or a non-existent file when the component is not
    on screen or the grab failed. Message thread. */
juce::File saveScreenshotFromScreen (juce::Component& component, const juce::String& name);

/** Writes an image already drawn as screenshots/<name>.png. */
juce::File saveScreenshot (const juce::Image& image, const juce::String& name);

/** Calls `open` (which shows a menu or another window of its own) and writes the first
    window that appears on the desktop after it as screenshots/<name>.png, as soon as it
    is there: a pop-up menu may close at any moment when the display moves the focus, so
    the picture is never taken of a window that may have gone. Returns the file written,
    or a non-existent file when no window appeared within the timeout. Message thread. */
juce::File saveScreenshotOfNextWindow (const std::function<void()>& open, const juce::String& name, int timeoutMs = 3000);

} // namespace kvtest
