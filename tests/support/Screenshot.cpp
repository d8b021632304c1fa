/*
 * Renders components to images, inspects or compares them, and writes them as PNG files for tests.
 * Component saves pass through snapshotOf to the image overload of saveScreenshot, while the
 * screen grab runs an external process instead. The environment switch picks the folder and
 * decides whether an image is encoded at all. Failure comes back as a null image or an empty
 * juce::File, so callers test the result.
 */
#include "Screenshot.h"

#include "MessagePump.h"
#include "TestPaths.h"

namespace kvtest
{

bool screenshotsWanted()
{
    const char* wanted = std::getenv ("KV_SCREENSHOTS");
    // Unset, 0 and text without a leading number all count as no: "yes" parses to 0, "1" to 1.
    return wanted != nullptr && juce::String (wanted).getIntValue() != 0;
}

juce::File getScreenshotFolder()
{
    auto folder = screenshotsWanted() ? juce::File (kvtest::binaryDir()).getChildFile ("screenshots")
                                      : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("screenshots");
    folder.createDirectory();
    return folder;
}

juce::Image snapshotOf (juce::Component& component, float scale)
{
    if (component.getWidth() <= 0 || component.getHeight() <= 0)
        return {};
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

bool showsDetail (const juce::Image& image, juce::Rectangle<int> area)
{
    if (! image.isValid())
        return false;
    // Clipping keeps the pixel reads inside the bitmap: on a 100 x 50 image, a 20 x 20 area at
    // (90, 40) shrinks to 10 x 10, and one wholly outside becomes empty.
    area = area.isEmpty() ? image.getBounds() : area.getIntersection (image.getBounds());
    if (area.isEmpty())
        return false;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const auto first = pixels.getPixelColour (area.getX(), area.getY());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (pixels.getPixelColour (x, y) != first)
                return true;
    return false;
}

bool picturesDiffer (const juce::Image& a, const juce::Image& b)
{
    // Two null images count as equal, and a null one differs from a valid one. Past this check
    // both sizes match, so one pair of loop bounds serves both bitmaps.
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return a.isValid() != b.isValid() || a.getBounds() != b.getBounds();
    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (first.getPixelColour (x, y) != second.getPixelColour (x, y))
                return true;
    return false;
}

juce::File saveScreenshot (const juce::Image& image, const juce::String& name)
{
    auto file = getScreenshotFolder().getChildFile (juce::File::createLegalFileName (name) + ".png");
    if (! image.isValid())
        return {};

    // Not asked for: the picture was drawn, which is what a test relies on; encoding and
    // writing it is left out.
    if (! screenshotsWanted())
        return file.create().wasOk() ? file : juce::File();

    // Encoding goes to memory first, so a failed encode leaves an older picture untouched.
    juce::MemoryOutputStream png;
    if (! juce::PNGImageFormat().writeImageToStream (image, png))
        return {};

    if (! file.replaceWithData (png.getData(), png.getDataSize()))
        return {};
    return file;
}

juce::File saveScreenshot (juce::Component& component, const juce::String& name, float scale)
{
    return saveScreenshot (snapshotOf (component, scale), name);
}

juce::File saveScreenshotFromScreen (juce::Component& component, const juce::String& name)
{
    if (! component.isShowing() || component.getWidth() <= 0 || component.getHeight() <= 0)
        return {};
    const auto area = component.getScreenBounds();
    auto file = getScreenshotFolder().getChildFile (juce::File::createLegalFileName (name) + ".png");
    // An older picture goes first, so a failed grab does not leave it behind under this name.
    file.deleteFile();

    juce::ChildProcess grab;
    // A 300 x 200 component at (40, 60) gives 300x200+40+60.
    const auto crop = juce::String (area.getWidth()) + "x" + juce::String (area.getHeight())
                    + "+" + juce::String (area.getX()) + "+" + juce::String (area.getY());
    if (! grab.start (juce::StringArray { "import", "-window", "root", "-crop", crop, "+repage", file.getFullPathName() }, 0))
        return {};
    if (! grab.waitForProcessToFinish (20000))
    {
        grab.kill();
        return {};
    }
    return grab.getExitCode() == 0 ? file : juce::File();
}

juce::File saveScreenshotOfNextWindow (const std::function<void()>& open, const juce::String& name, int timeoutMs)
{
    auto& desktop = juce::Desktop::getInstance();
    // Windows already open are remembered by address, to be compared only and not dereferenced.
    juce::Array<juce::Component*> before;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        before.add (desktop.getComponent (i));

    open();

    juce::File saved;
    pumpUntil ([&]
    {
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* shown = desktop.getComponent (i); ! before.contains (shown))
                saved = saveScreenshot (*shown, name);
        // A new window without a size yet gives an empty File, so polling goes on until a picture
        // exists or time runs out.
        return saved.existsAsFile();
    }, timeoutMs);
    return saved;
}

} // namespace kvtest
