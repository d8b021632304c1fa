#include "base/KVOptionsFile.h"

#include "base/SafeFileWriter.h"

KVOptionsFile::KVOptionsFile (const juce::File& f, const Options& o)
    : juce::PropertiesFile (f, o),
      neverSave (o.doNotSave)
{
    jassert (o.storageFormat == storeAsXML);

    if (! isValidFile() && f.existsAsFile())
    {
        auto copy = f.withFileExtension (f.getFileExtension() + ".corrupt");
        if (copy.exists())
            copy = copy.getNonexistentSibling (false);

        if (f.copyFileTo (copy))
            corruptCopy = copy;

        juce::Logger::writeToLog ("The options file " + f.getFullPathName()
                                  + " could not be read; starting with default options."
                                  + (corruptCopy != juce::File() ? " The unreadable file was kept as " + corruptCopy.getFullPathName() + "."
                                                                 : juce::String()));
    }
}

KVOptionsFile::~KVOptionsFile()
{
    saveIfNeeded();
    // Nothing is left for the base class to write with its own save.
    setNeedsToBeSaved (false);
}

bool KVOptionsFile::saveIfNeeded()
{
    const juce::ScopedLock sl (getLock());
    return (! needsToBeSaved()) || save();
}

std::unique_ptr<juce::XmlElement> KVOptionsFile::createDocument() const
{
    auto doc = std::make_unique<juce::XmlElement> ("PROPERTIES");

    const juce::ScopedLock sl (getLock());
    auto& props = const_cast<KVOptionsFile*> (this)->getAllProperties();

    for (int i = 0; i < props.size(); ++i)
    {
        auto* e = doc->createNewChildElement ("VALUE");
        e->setAttribute ("name", props.getAllKeys()[i]);

        // A value that is itself an XML document is stored as a child element.
        if (auto child = juce::parseXML (props.getAllValues()[i]))
            e->addChildElement (child.release());
        else
            e->setAttribute ("val", props.getAllValues()[i]);
    }

    return doc;
}

bool KVOptionsFile::save()
{
    const juce::ScopedLock sl (getLock());

    if (neverSave)
        return false;

    const auto& target = getFile();
    juce::Result result = juce::Result::ok();

    if (target.getFullPathName().isEmpty())
        result = juce::Result::fail ("The options file has no path");
    else if (auto dirResult = target.getParentDirectory().createDirectory(); dirResult.failed())
        result = juce::Result::fail ("Could not create the folder " + target.getParentDirectory().getFullPathName()
                                     + ": " + dirResult.getErrorMessage());
    else
        result = SafeFileWriter::write (target, createDocument()->toString());

    if (result.failed())
    {
        // Report once per run of failures, not on every retry of the save timer.
        if (! lastSaveFailed || lastSaveError != result.getErrorMessage())
            juce::Logger::writeToLog ("Options were not saved. " + result.getErrorMessage());

        lastSaveFailed = true;
        lastSaveError = result.getErrorMessage();
        setNeedsToBeSaved (true);
        return false;
    }

    if (lastSaveFailed)
        juce::Logger::writeToLog ("Options saved to " + target.getFullPathName() + " again.");

    lastSaveFailed = false;
    lastSaveError = {};
    setNeedsToBeSaved (false);
    return true;
}

juce::String KVOptionsFile::getLastSaveError() const
{
    const juce::ScopedLock sl (getLock());
    return lastSaveError;
}

void KVOptionsFile::timerCallback()
{
    saveIfNeeded();
}
