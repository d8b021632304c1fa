#include "Screenshot.h"

#include "MessagePump.h"
#include "TestPaths.h"

namespace kvtest
{

juce::File getScreenshotFolder()
{
    auto folder = juce::File (kvtest::binaryDir()).getChildFile ("screenshots");
    folder.createDirectory();
    return folder;
}

juce::File saveScreenshot (const juce::Image& image, const juce::String& name)
{
    auto file = getScreenshotFolder().getChildFile (juce::File::createLegalFileName (name) + ".png");
    if (! image.isValid())
        return {};

    juce::MemoryOutputStream png;
    if (! juce::PNGImageFormat().writeImageToStream (image, png))
        return {};

    if (! file.replaceWithData (png.getData(), png.getDataSize()))
        return {};
    return file;
}

juce::File saveScreenshot (juce::Component& component, const juce::String& name, float scale)
{
    if (component.getWidth() <= 0 || component.getHeight() <= 0)
        return {};
    return saveScreenshot (component.createComponentSnapshot (component.getLocalBounds(), true, scale), name);
}

juce::File saveScreenshotFromScreen (juce::Component& component, const juce::String& name)
{
    if (! component.isShowing() || component.getWidth() <= 0 || component.getHeight() <= 0)
        return {};
    const auto area = component.getScreenBounds();
    auto file = getScreenshotFolder().getChildFile (juce::File::createLegalFileName (name) + ".png");
    file.deleteFile();

    juce::ChildProcess grab;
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
        return saved.existsAsFile();
    }, timeoutMs);
    return saved;
}

} // namespace kvtest
