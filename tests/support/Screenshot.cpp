#include "Screenshot.h"

namespace kvtest
{

juce::File getScreenshotFolder()
{
    auto folder = juce::File (KV_BINARY_DIR).getChildFile ("screenshots");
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

} // namespace kvtest
